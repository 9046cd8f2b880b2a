# Turns one Markdown guide into a standalone HTML page with cmark.
# cmake -DCMARK=... -DIN=guide.md -DOUT=guide.html -P markdown-page.cmake
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
# Links between the guides point at their HTML pages.
string(REGEX REPLACE "href=\"([^\":]*)\\.md" "href=\"\\1.html" body "${body}")
string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${body}")
set(title "${CMAKE_MATCH_1}")
if(NOT title)
  get_filename_component(title ${IN} NAME_WE)
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { font-family: 'DejaVu Sans', Verdana, sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #264653; }
h1, h2, h3 { color: #1f3a5f; }
code, pre { background: #f4f1ea; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #d6cfbf; padding: 0.2em 0.6em; }
</style>
</head>
<body>
${body}</body>
</html>
")
