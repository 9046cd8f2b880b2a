// Sounds found in question files made playable: told by their bytes, an MP3's
// ID3 tags cut off so that the player's media check takes it, and everything
// else refused with its reason; and the sounds of a Moodle file placed on the
// page as Play buttons.
#include "authoring_testkit.h"

#include "authoring/bankimport.h"
#include "authoring/importsounds.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace kx::authoring;
using namespace kxtest;

namespace {

std::string syncsafe(size_t n) {
    return {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
}

std::string id3v2(size_t body, bool footer = false) {
    return std::string("ID3\x04\x00", 5) + char(footer ? 0x10 : 0) + syncsafe(body) + std::string(body, 'x') +
           (footer ? std::string("3DI\x04\x00\x10", 6) + syncsafe(body) : std::string());
}

const std::string kFrames =
    std::string("\xFF\xF3\x14\xC4", 4) + std::string(22, '\0') + "\xFF\xF3\x14\xC4" + std::string(22, '\0');

TEST(ImportSounds, TheKindIsToldByTheBytesAndMp3TagsAreCutOff) {
    struct Case {
        std::string what;
        std::string bytes;
        std::string extension; // empty: refused
        std::string kept;      // the bytes written, when accepted
        std::string why;       // part of the reason, when refused
    };
    const std::string v1 = "TAG" + std::string(125, 't');
    const std::string v1plus = "TAG+" + std::string(223, 'p') + v1;
    const std::string wav = std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + std::string(20, '\x01');
    const std::string ogg = "OggS" + std::string(30, '\x02');
    const Case cases[] = {
        {"plain frames", kFrames, ".mp3", kFrames, ""},
        {"an ID3v2 tag", id3v2(40) + kFrames, ".mp3", kFrames, ""},
        {"a tag with a footer", id3v2(12, true) + kFrames, ".mp3", kFrames, ""},
        {"two tags and padding", id3v2(5) + std::string(7, '\0') + id3v2(9) + kFrames, ".mp3", kFrames, ""},
        {"an ID3v1 tag", kFrames + v1, ".mp3", kFrames, ""},
        {"ID3v1 with its extension", id3v2(3) + kFrames + v1plus, ".mp3", kFrames, ""},
        {"WAV", wav, ".wav", wav, ""},
        {"Ogg", ogg, ".ogg", ogg, ""},
        {"MPEG-1 frames", std::string("\xFF\xFB\x90\x64", 4) + std::string(40, '\0'), "", "",
         "frames start FF FB"},
        {"a tag running past the end", id3v2(40).substr(0, 30), "", "", "runs past its end"},
        {"a tag and nothing else", id3v2(40), "", "", "without a sound after it"},
        {"a picture", "\x89PNG\r\n\x1a\n", "", "", "not a sound the player can play"},
        {"a bad tag size", std::string("ID3\x04\x00\x00\x80\x00\x00\x00", 10) + kFrames, "", "",
         "not a sound"},
        {"nothing", "", "", "", "not a sound"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto sound = prepareSound({"s", c.bytes}, why);
        if (c.extension.empty()) {
            EXPECT_FALSE(sound) << c.what;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
            continue;
        }
        ASSERT_TRUE(sound) << c.what << ": " << why;
        EXPECT_EQ(sound->extension, c.extension) << c.what;
        EXPECT_EQ(sound->bytes, c.kept) << c.what;
        EXPECT_TRUE(kx::mediaBytesLookValid(sound->bytes.substr(0, 5), sound->extension))
            << c.what << ": the player's media check takes it";
    }
}

// The fields of a 16-bit PCM WAV file as the importer writes it (44-byte header).
struct WavFacts {
    bool header = false; // RIFF/WAVE, a 16-byte PCM fmt chunk, 16 bits, sizes that add up
    uint32_t rate = 0;
    int channels = 0;
    double seconds = 0;
    int peak = 0; // the loudest sample's magnitude
};

uint32_t le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}

WavFacts wavFacts(const std::string& b) {
    WavFacts f;
    if (b.size() < 44) return f;
    f.rate = le(b, 24, 4);
    f.channels = int(le(b, 22, 2));
    const uint32_t data = le(b, 40, 4);
    f.header = b.substr(0, 4) == "RIFF" && le(b, 4, 4) == b.size() - 8 && b.substr(8, 8) == "WAVEfmt " &&
               le(b, 16, 4) == 16 && le(b, 20, 2) == 1 && le(b, 28, 4) == f.rate * uint32_t(f.channels) * 2 &&
               le(b, 32, 2) == uint32_t(f.channels) * 2 && le(b, 34, 2) == 16 && b.substr(36, 4) == "data" &&
               data == b.size() - 44 && data % (uint32_t(f.channels) * 2) == 0;
    if (f.rate > 0 && f.channels > 0) f.seconds = double(data) / (f.rate * uint32_t(f.channels) * 2);
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        f.peak = std::max(f.peak, std::abs(int(int16_t(le(b, i, 2)))));
    return f;
}

// tone-44k-stereo.mp3 (MPEG-1 Layer III, frames FF FB, 48 kbit/s) and
// tone-8k-mono.mp3 (MPEG-2.5, frames FF E3) are half a second of a 440 Hz sine
// (amplitude 12000), made with lame from a generated WAV.
TEST(ImportSounds, Mp3sThePlayerRefusesAreDecodedToWav) {
    const std::string stereo = fixtureText("tone-44k-stereo.mp3");
    const std::string mono = fixtureText("tone-8k-mono.mp3");
    ASSERT_EQ(static_cast<unsigned char>(stereo[1]), 0xFB);
    ASSERT_EQ(static_cast<unsigned char>(mono[1]), 0xE3);
    struct Case {
        std::string what;
        std::string bytes;
        uint32_t rate;
        int channels;
        std::string frames; // as the note names them
    };
    const Case cases[] = {
        {"MPEG-1, 44.1 kHz stereo", stereo, 44100, 2, "FF FB"},
        {"MPEG-2.5, 8 kHz mono", mono, 8000, 1, "FF E3"},
        {"tagged at both ends", id3v2(300) + std::string(9, '\0') + stereo + "TAG" + std::string(125, 't'),
         44100, 2, "FF FB"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto sound = prepareSound({"s.mp3", c.bytes}, why);
        ASSERT_TRUE(sound) << c.what << ": " << why;
        EXPECT_EQ(sound->extension, ".wav") << c.what;
        EXPECT_TRUE(kx::mediaBytesLookValid(sound->bytes.substr(0, 5), ".wav")) << c.what;
        const WavFacts f = wavFacts(sound->bytes);
        EXPECT_TRUE(f.header) << c.what;
        EXPECT_EQ(f.rate, c.rate) << c.what;
        EXPECT_EQ(f.channels, c.channels) << c.what;
        EXPECT_GT(f.seconds, 0.45) << c.what;
        EXPECT_LT(f.seconds, 0.75) << c.what;
        EXPECT_GT(f.peak, 6000) << c.what << ": the sine (amplitude 12000) is heard, not silence";
        EXPECT_NE(sound->approximation.find("frames start " + c.frames), std::string::npos)
            << c.what << ": " << sound->approximation;
        EXPECT_NE(sound->approximation.find("converted to 16-bit WAV, " + std::to_string(c.rate) + " Hz, " +
                                            (c.channels == 1 ? "mono" : "stereo") + ", 0."),
                  std::string::npos)
            << c.what << ": " << sound->approximation;
    }
    std::string why;
    const auto kept = prepareSound({"s.mp3", kFrames}, why);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->approximation.empty()) << "FF F3 frames are kept, not converted";
}

TEST(ImportSounds, BrokenOrOverlongMp3sAreRefusedWithTheirReason) {
    const std::string stereo = fixtureText("tone-44k-stereo.mp3");
    const std::string mono = fixtureText("tone-8k-mono.mp3");
    std::mt19937 noise(18);
    std::string garbage = "\xFF\xFB\xF0\x00"; // a frame header with a bitrate that does not exist
    for (int i = 0; i < 4000; ++i)
        garbage += char(noise() & 0xFF);
    std::string repeated; // the mono tone again and again: past the ten minutes a conversion takes
    while (repeated.size() < 700 * 1024)
        repeated += mono;
    struct Case {
        std::string what;
        std::string bytes;
        std::string why;
    };
    const Case cases[] = {
        {"the first frame cut short", stereo.substr(0, 100),
         "cannot be converted: its frames decode to no sound"},
        {"a bad header and noise", garbage, "frames start FF FB"},
        {"a frame header alone", stereo.substr(0, 4), "decode to no sound"},
        {"over ten minutes", repeated, "cannot be converted: it is longer than 10 minutes"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto sound = prepareSound({"s.mp3", c.bytes}, why);
        EXPECT_FALSE(sound) << c.what << ": " << (sound ? sound->approximation : "");
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }

    // Cut off midway, the frames there are still played: a shorter sound.
    std::string why;
    const auto half = prepareSound({"s.mp3", stereo.substr(0, stereo.size() / 2)}, why);
    ASSERT_TRUE(half) << why;
    const WavFacts f = wavFacts(half->bytes);
    EXPECT_TRUE(f.header);
    EXPECT_GT(f.seconds, 0.1);
    EXPECT_LT(f.seconds, 0.4);

    // Noise after a good frame header decodes to whatever it decodes to, but never to more
    // than the frames could hold, and never to a broken file.
    for (int round = 0; round < 20; ++round) {
        std::string bytes = std::string("\xFF\xFB\x90\x64", 4);
        for (int i = 0; i < 3000; ++i)
            bytes += char(noise() & 0xFF);
        const auto sound = prepareSound({"s.mp3", bytes}, why);
        if (!sound) continue;
        const WavFacts g = wavFacts(sound->bytes);
        EXPECT_TRUE(g.header) << round;
        EXPECT_LT(g.seconds, 1.0) << round;
    }
}

TEST(ImportSounds, SoundsOfTheQuestionTextBecomePlayButtonsAndTheRestIsReported) {
    ensureGuiApplication();
    const ReadResult r = readMoodleXml(fixtureText("sounds.xml"), "sounds.xml");
    ASSERT_EQ(r.questions.size(), 1u) << notesText(r.notes);
    const auto& sounds = r.questions[0].text.sounds;
    ASSERT_EQ(sounds.size(), 4u) << notesText(r.notes);
    EXPECT_EQ(sounds[0].name, "meow.mp3") << "an <audio>'s first source only";
    EXPECT_EQ(sounds[1].name, "beep.wav");
    EXPECT_EQ(sounds[3].name, "loud.mp3");

    const LaidOutBank bank = layOutBank(r.questions, {1, "t"});
    ASSERT_EQ(bank.pages.size(), 1u);
    std::vector<std::string> played;
    std::string page = bank.pages[0];
    for (size_t at = page.find("<picAudioAbs>"); at != std::string::npos;
         at = page.find("<picAudioAbs>", at + 1))
        played.push_back(kx::getTagValue(page.substr(at), "picAudioAbs"));
    EXPECT_EQ(played, (std::vector<std::string>{"q001-sound1.mp3", "q001-sound2.wav", "q001-sound3.ogg",
                                                "q001-sound4.wav"}))
        << "the MPEG-1 sound is converted to WAV";
    for (const auto& m : bank.media) {
        if (m.name.find("sound") == std::string::npos || m.name.find(".bmp") != std::string::npos) continue;
        EXPECT_TRUE(kx::mediaBytesLookValid(m.bytes.left(5).toStdString(), m.name.substr(m.name.rfind('.'))))
            << m.name;
    }
    const std::string notes = notesText(r.notes) + notesText(bank.notes);
    EXPECT_NE(
        notes.find("sounds.xml:5: question \"Which animal\": sound \"gone.mp3\" is not inside the file"),
        std::string::npos)
        << notes;
    EXPECT_NE(
        notes.find(
            "sounds.xml:3: question \"Which animal\": sound \"loud.mp3\": an MP3 whose frames start "
            "FF FB, which the player's media check refuses (it takes frames starting FF F3): converted to "
            "16-bit WAV, 44100 Hz, "),
        std::string::npos)
        << notes;
    EXPECT_EQ(notes.find("meow.mp3"), std::string::npos) << "its FF F3 frames are kept as they are\n"
                                                         << notes;
    EXPECT_NE(notes.find(" s: approximated\n"), std::string::npos) << notes;
}

TEST(ImportSounds, GiftSoundsPlayFromDataAddressesOnly) {
    const std::string wav("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    const std::string text =
        "::S:: Listen <audio src=\"data:audio/wav;base64,UklGRiQAAABXQVZFZm10IBAAAAA=\"></audio>"
        "<a href=\"http://example.org/x.mp3\">x</a> {=a ~b}\n";
    const ReadResult r = readGift(text, "f.gift");
    ASSERT_EQ(r.questions.size(), 1u) << notesText(r.notes);
    ASSERT_EQ(r.questions[0].text.sounds.size(), 1u);
    EXPECT_EQ(r.questions[0].text.sounds[0].bytes, wav);
    EXPECT_NE(
        notesText(r.notes).find("f.gift:1: question \"S\": sound \"http://example.org/x.mp3\" is not inside"),
        std::string::npos)
        << notesText(r.notes);
}

} // namespace

namespace {

std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(KX_FIXTURES_DIR) / "import" / name;
}

// The whole-file, all-in-memory import: each file read into memory, every question
// read before the layout starts, the media kept as bytes.
LaidOutBank importedInMemory(const std::vector<std::string>& names, std::vector<Note>& notes) {
    std::vector<Question> questions;
    for (const auto& name : names) {
        ReadResult r = readQuestionFile(fixtureText(name), fixturePath(name).string());
        notes.insert(notes.end(), r.notes.begin(), r.notes.end());
        for (auto& q : r.questions)
            questions.push_back(std::move(q));
    }
    LaidOutBank bank = layOutBank(questions, {1, "t"});
    notes.insert(notes.end(), bank.notes.begin(), bank.notes.end());
    return bank;
}

std::vector<std::filesystem::path> fixturePaths(const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> paths;
    for (const auto& n : names)
        paths.push_back(fixturePath(n));
    return paths;
}

// The file names in a folder, sorted.
std::vector<std::string> folderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The import reads Moodle XML from the file a question at a time and writes every
// media file to the folder as soon as it is made: the bank it makes must be the one
// the all-in-memory way makes, page for page, report line for line, byte for byte.
TEST(ImportStreaming, QuestionsLaidOutAsTheyAreReadMakeTheSameBankAsAllAtOnce) {
    ensureGuiApplication();
    const std::vector<std::string> names = {"moodle.xml", "gift.gift",    "aiken.txt",
                                            "cloze.xml",  "pictures.xml", "sounds.xml"};
    std::vector<Note> wholeNotes;
    const LaidOutBank whole = importedInMemory(names, wholeNotes);
    ASSERT_GT(whole.media.size(), 10u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    std::vector<Note> notes;
    bool anyRead = false;
    const LaidOutBank streamed = importQuestions(fixturePaths(names), {1, "t"}, notes, anyRead, folder);
    EXPECT_TRUE(anyRead);
    EXPECT_TRUE(streamed.error.empty()) << streamed.error;
    EXPECT_EQ(notesText(notes), notesText(wholeNotes));
    EXPECT_EQ(streamed.testList, whole.testList);
    ASSERT_EQ(streamed.pages.size(), whole.pages.size());
    for (size_t i = 0; i < whole.pages.size(); ++i)
        EXPECT_EQ(streamed.pages[i], whole.pages[i]) << "page " << i + 1;

    ASSERT_EQ(streamed.media.size(), whole.media.size());
    std::vector<std::string> listed;
    for (size_t i = 0; i < whole.media.size(); ++i) {
        const MediaFile& m = streamed.media[i];
        listed.push_back(m.name);
        EXPECT_EQ(m.name, whole.media[i].name);
        EXPECT_TRUE(m.bytes.isEmpty()) << m.name << ": on disk, not held";
        EXPECT_EQ(m.size, whole.media[i].bytes.size()) << m.name;
        EXPECT_EQ(m.size, qint64(std::filesystem::file_size(folder / m.name))) << m.name;
        EXPECT_TRUE(mediaBytes(streamed, m) == whole.media[i].bytes) << m.name;
        EXPECT_TRUE(mediaBytes(whole, whole.media[i]) == whole.media[i].bytes) << m.name;
    }
    EXPECT_EQ(folderNames(folder), listed) << "the folder holds the listed media and nothing else";
}

// An XML error halfway through a Moodle file is found after its first questions were laid
// out and their pictures written: they are taken back (pages, notes, categories, files), as
// a broken file gives no questions, and the files around it are imported as ever.
TEST(ImportStreaming, ABrokenMoodleFileTakesBackWhatItsFirstQuestionsMade) {
    ensureGuiApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // pictures.xml's first question (a picture drop with its pictures) and a category of its
    // own, then a question whose XML breaks off.
    const std::string good = fixtureText("pictures.xml");
    const size_t first = good.find("<question ");
    const size_t end = good.find("</question>") + 11;
    ASSERT_NE(first, std::string::npos);
    ASSERT_LT(first, end);
    const std::string broken = good.substr(0, first) +
                               "<question type=\"category\"><category><text>$course$/Broken "
                               "one</text></category></question>\n" +
                               good.substr(first, end - first) +
                               "\n<question type=\"truefalse\"><name><text>Cut</text></name>\n<questiontext>";
    { std::ofstream(root / "broken.xml", std::ios::binary) << broken; }
    std::filesystem::create_directory(root / "media");
    std::vector<Note> notes;
    bool anyRead = false;
    const LaidOutBank bank =
        importQuestions({fixturePath("aiken.txt"), root / "broken.xml", fixturePath("gift.gift")}, {1, "t"},
                        notes, anyRead, root / "media");

    std::vector<Note> wholeNotes;
    const LaidOutBank whole = importedInMemory({"aiken.txt", "gift.gift"}, wholeNotes);
    EXPECT_EQ(bank.pages, whole.pages);
    EXPECT_EQ(bank.testList, whole.testList) << "the broken file's category is taken back";
    EXPECT_EQ(bank.testList.find("Broken one"), std::string::npos);
    const std::string report = notesText(notes);
    EXPECT_NE(report.find((root / "broken.xml").string() + ":"), std::string::npos) << report;
    EXPECT_NE(report.find("XML error"), std::string::npos) << report;
    EXPECT_EQ(report.find("Sky and ground"), std::string::npos) << "no layout note of a taken-back page\n"
                                                                << report;
    std::vector<std::string> listed;
    for (const auto& m : bank.media)
        listed.push_back(m.name);
    std::vector<std::string> wholeListed;
    for (const auto& m : whole.media)
        wholeListed.push_back(m.name);
    EXPECT_EQ(listed, wholeListed);
    EXPECT_EQ(folderNames(root / "media"), listed) << "the taken-back pictures are gone from the folder";
}
