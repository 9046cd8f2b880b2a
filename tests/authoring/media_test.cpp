// Sounds found in question files made playable: told by their bytes, an MP3's
// ID3 tags cut off so that the player's media check takes it, and everything
// else refused with its reason; and the sounds of a Moodle file placed on the
// page as Play buttons.
#include "authoring_testkit.h"

#include "authoring/importsounds.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"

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
    EXPECT_EQ(played, (std::vector<std::string>{"q001-sound1.mp3", "q001-sound2.wav", "q001-sound3.ogg"}));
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
        notes.find("sounds.xml:3: question \"Which animal\": sound \"loud.mp3\": an MP3 whose frames start "
                   "FF FB"),
        std::string::npos)
        << notes;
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
