// The answered question pages the scoring and finishing benchmarks share.
#pragma once

#include <string>

namespace kxbench {

// Builds tagged text for answered question pages in memory, with no file or shared state behind
// it. Values go between their tags unescaped, so an entry can hold further entries; pages nest
// their records this way, and the list wraps each page once more under a numbered name. The text
// depends only on the arguments, so equal counts give identical input to every benchmark.
inline std::string entry(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// A question page as the layers store it: the page's own entries, then the
// answer records with their full definitions.
inline std::string questionPage(int q) {
    std::string page = entry("bgColour", "clWhite") + entry("numSelections", "5") +
                       entry("ResultsText", "Question " + std::to_string(q)) +
                       entry("Categories", "<cat>Maths</cat><cat>Art</cat>");
    for (int i = 0; i < 20; ++i)
        page +=
            entry("kxText", entry("kxString", "Some words of the question text, line " + std::to_string(i)) +
                                entry("TextLeft", "10") + entry("TextTop", std::to_string(20 * i)));
    for (int i = 0; i < 20; ++i) {
        std::string b =
            entry("buttonType", std::to_string(i % 2)) + entry("buttonLeft", std::to_string(40 * i)) +
            entry("buttonTop", "300") + entry("s1", "btn.gif") + entry("s2", "btnover.gif") +
            entry("s3", "btndown.gif") + entry("buttonMarkIfSelected", "1") +
            entry("buttonMarkIfNotSelected", "0") + entry("buttonMarkIfTrueSelected", "1") +
            entry("buttonMarkIfFalseSelected", "-0.5") + entry("buttonMarkIfNoTFSelection", "0") +
            entry("ButtonName", "Option " + std::to_string(i)) + entry("buttonResultsText", "-empty45646-");
        // The answer precedes the definition, parted by one space. It cycles through 0, 1 and 2,
        // shifted by the page number: q = 1, i = 4 gives 2.
        page += entry("kxButton", entry("userAnswer", std::to_string((q + i) % 3)) + " " + b) + "\r\n";
    }
    for (int i = 0; i < 20; ++i) {
        std::string f = entry("FieldLeft", "10") + entry("FieldTop", std::to_string(400 + 25 * i)) +
                        entry("editRestriction", std::to_string(i % 3)) + entry("FieldMarkIfCorrect", "2") +
                        entry("FieldMarkIfIncorrect", "0") + entry("FieldMarkIfNotSelected", "0") +
                        entry("FieldName", "Field " + std::to_string(i)) +
                        entry("FieldResultsText", "-empty45646-");
        // Only the first three answers carry values, 7, 14 and 21; the other seventeen hold the
        // filler text.
        for (int k = 1; k <= 20; ++k)
            f += entry("FieldAnswer" + std::to_string(k), k <= 3 ? std::to_string(k * 7) : "-empty45646-");
        // The padded answer is the field's own index, so apart from the spaces only fields 7 and
        // 14 match a listed answer.
        page += entry("kxField", entry("userAnswer", "  " + std::to_string(i) + "  ") + " " + f) + "\r\n";
    }
    // Built once, since all twenty drag items carry the same targets. For t = 4 the record is
    // "4,Target 4,1,240,700,50,30;".
    std::string targets;
    for (int t = 0; t < 10; ++t)
        targets += std::to_string(t) + ",Target " + std::to_string(t) + "," + std::to_string(t % 3) + "," +
                   std::to_string(60 * t) + ",700,50,30;";
    for (int i = 0; i < 20; ++i) {
        std::string d = entry("dragFilePathAbs", "item.gif") + entry("DragLeft", std::to_string(30 * i)) +
                        entry("DragTop", "800") + entry("DragWidth", "20") + entry("DragHeight", "20") +
                        entry("DragName", "Item " + std::to_string(i)) + entry("targets", targets) +
                        entry("dragCanIntersect", "1") + entry("DragMarkIfNotSelected", "0") +
                        entry("DragResultsText", "-empty45646-");
        // The result runs from -1 to 9: a sum of 10 gives 9, and 11 gives -1, which matches none
        // of the targets 0 to 9.
        page += entry("kxDrag", entry("userAnswer", std::to_string((q + i) % 11 - 1)) + " " + d) + "\r\n";
    }
    return page;
}

// The window's question list of that many answered pages, the most recently
// stored page first.
inline std::string questionList(int questions) {
    std::string list;
    // Three questions give questionFile2, questionFile1, questionFile0; a count of zero gives an
    // empty list. The index must stay signed for the loop to end.
    for (int q = questions - 1; q >= 0; --q)
        list += entry("questionFile" + std::to_string(q), questionPage(q)) + " ";
    return list;
}

} // namespace kxbench
