#include "plugin/aplugin.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/bank_writer.h"
#include "editor/u_editor.h"
#include "gui/cframe.h"
#include "support/bounded_copy.h"
#include "tests/plugin/fake_platform_services.h"
#include "tests/support/zip_builder.h"
#include "tests/test_support.h"
#include "tests/vst_host/event_list.h"

namespace qvx {

using namespace gui;
using namespace vst;

namespace {

using qvx::test_support::FakePlatformServices;
using vsthost::EventList;
using vsthost::midiEvent;

// The host side: counts what the plug-in asks of it.
struct HostLog {
    std::vector<std::int32_t> opcodes;
    std::size_t count(std::int32_t opcode) const {
        return static_cast<std::size_t>(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
};
HostLog hostLog;

std::intptr_t VST_CALL recordingHost(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
    hostLog.opcodes.push_back(opcode);
    return opcode == audioMasterVersion ? 2400 : 0;
}

class APluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostLog = {};
        plugin = std::make_unique<APlugin>(recordingHost, &services);
    }

    // Runs blocks of one frame and returns how often each asked for the time.
    std::vector<std::size_t> timeRequestsPerFrame(int frames) {
        std::vector<std::size_t> requests;
        float in[2] = {0.25f, -0.25f}, out[2] = {};
        float* inputs[] = {&in[0], &in[1]};
        float* outputs[] = {&out[0], &out[1]};
        for (int f = 0; f < frames; ++f) {
            const std::size_t before = hostLog.count(audioMasterGetTime);
            plugin->processReplacing(inputs, outputs, 1);
            requests.push_back(hostLog.count(audioMasterGetTime) - before);
        }
        return requests;
    }

    FakePlatformServices services;
    std::unique_ptr<APlugin> plugin;
};

TEST_F(APluginTest, StartsWithTheJobDefaults) {
    EXPECT_STREQ(plugin->model().job().exportFolder.data(), "c:\\");
    EXPECT_STREQ(plugin->model().job().bankFolder.data(), "c:\\");
    EXPECT_STREQ(plugin->model().job().filesText.data(), "None");
    EXPECT_STREQ(plugin->model().job().folderText.data(), "None");
    EXPECT_EQ(plugin->model().job().sourceCount, 0);
    EXPECT_EQ(plugin->getAeffect()->uniqueID, 0x51565852);
    EXPECT_GE(hostLog.count(audioMasterUpdateDisplay), 1u);  // program 0 was selected

    services.synthSettings["BankDir"] = "D:\\Sounds\\Banks";
    APlugin withBankDir(recordingHost, &services);
    EXPECT_STREQ(withBankDir.model().job().bankFolder.data(), "D:\\Sounds\\Banks");
}

TEST_F(APluginTest, ParametersAreClampedAndOutOfRangeIndexesIgnored) {
    struct Case {
        std::int32_t index;
        float value, stored;
    };
    const Case cases[] = {{5, 1.5f, 1.0f},
                          {5, -0.2f, 0.0f},
                          {6, 0.25f, 0.25f},
                          {999, 0.5f, 0.5f},
                          {7, std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(plugin->getParameter(c.index), c.stored) << c.index << " " << c.value;
    }
    plugin->setParameter(1000, 0.7f);
    plugin->setParameter(-1, 0.7f);
    EXPECT_EQ(plugin->getParameter(1000), 0.0f);
    EXPECT_EQ(plugin->getParameter(-1), 0.0f);
}

TEST_F(APluginTest, OnlyProgramZeroExistsAndKeepsItsParameters) {
    plugin->setParameter(3, 0.75f);
    plugin->setProgram(1);
    EXPECT_EQ(plugin->getProgram(), 0);
    plugin->setProgram(0);
    EXPECT_EQ(plugin->getParameter(3), 0.75f);  // restored from the host's program
}

TEST_F(APluginTest, ProgramNames) {
    char name[64] = {};
    plugin->setProgramName("A name of thirty characters!!!");
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "A name of thirty charact");
    plugin->setProgramName("");
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "A name of thirty charact");
    plugin->setProgramName("\tcontrol first");
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "A name of thirty charact");

    char indexed[64] = "untouched";
    EXPECT_FALSE(plugin->getProgramNameIndexed(7, 1, indexed));
    EXPECT_STREQ(indexed, "untouched");
    EXPECT_TRUE(plugin->getProgramNameIndexed(7, 0, indexed));
    EXPECT_STREQ(indexed, "A name of thirty charact");
}

TEST_F(APluginTest, AnswersTheHostsQuestions) {
    VstPinProperties pin{};
    EXPECT_TRUE(plugin->getOutputProperties(1, &pin));
    EXPECT_STREQ(pin.label, "QVXConverter 2");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_FALSE(plugin->getOutputProperties(2, &pin));
    EXPECT_FALSE(plugin->getOutputProperties(-1, &pin));
    EXPECT_EQ(plugin->canDo("receiveVstEvents"), 1);
    EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(plugin->canDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(plugin->canDo("sendVstEvents"), 0);
    char text[65] = {};
    plugin->getParameterName(12, text);
    EXPECT_STREQ(text, " ");
    plugin->getVendorString(text);
    EXPECT_STREQ(text, "Tesmar");
    EXPECT_EQ(plugin->getVendorVersion(), 67074);
}

TEST_F(APluginTest, MidiEventsExpireFrameByFrame) {
    EventList events({midiEvent(3), midiEvent(0)});
    EXPECT_EQ(plugin->processEvents(events.get()), 1);
    // One request per block, and one more for each event that comes due.
    EXPECT_EQ(timeRequestsPerFrame(5), (std::vector<std::size_t>{2, 1, 2, 1, 1}));
}

TEST_F(APluginTest, EventsBeyondTheSlotsAndSysExAreDropped) {
    EventList full(std::vector<VstMidiEvent>(250, midiEvent(1000)));
    plugin->processEvents(full.get());
    VstMidiEvent sysex = midiEvent(0);
    sysex.type = kVstSysExType;
    EventList late({midiEvent(0), sysex});
    plugin->processEvents(late.get());
    EXPECT_EQ(timeRequestsPerFrame(2), (std::vector<std::size_t>{1, 1}));

    APlugin fresh(recordingHost, &services);
    EventList negative({midiEvent(-5)});  // would never come due
    fresh.processEvents(negative.get());
    const std::size_t before = hostLog.count(audioMasterGetTime);
    float sample = 0.0f;
    float* buffers[] = {&sample, &sample};
    fresh.processReplacing(buffers, buffers, 1);
    EXPECT_EQ(hostLog.count(audioMasterGetTime) - before, 2u);
}

TEST_F(APluginTest, AudioPassesThroughAlsoInPlace) {
    std::vector<float> left = {0.1f, 0.2f, 0.3f}, right = {-0.1f, -0.2f, -0.3f};
    const std::vector<float> leftIn = left, rightIn = right;
    float* channels[] = {left.data(), right.data()};
    EventList events({midiEvent(1)});
    plugin->processEvents(events.get());
    plugin->processReplacing(channels, channels, 3);
    EXPECT_EQ(left, leftIn);
    EXPECT_EQ(right, rightIn);

    std::vector<float> outLeft(3, 9.0f), outRight(3, 9.0f);
    float* outputs[] = {outLeft.data(), outRight.data()};
    plugin->process(channels, outputs, 3);  // replaces, never adds
    EXPECT_EQ(outLeft, leftIn);
    EXPECT_EQ(outRight, rightIn);
}

class WheelEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    bool onWheel(float distance) override {
        lastDistance = distance;
        return true;
    }
    void setParameter(std::int32_t index, float value) override { changes.emplace_back(index, value); }
    void setEditedParameter(std::int32_t index) override { edited.push_back(index); }
    float lastDistance = 0.0f;
    std::vector<std::pair<std::int32_t, float>> changes;
    std::vector<std::int32_t> edited;
};

TEST_F(APluginTest, TellsTheEditorAboutWheelsParametersAndEdits) {
    EXPECT_EQ(plugin->vendorSpecific(0x73744341, 0x57686565, nullptr, 2.0f), 1);  // the editor takes wheels
    std::unique_ptr<AEffEditor> original(plugin->getEditor());
    auto* editor = new WheelEditor(plugin.get());  // owned by the plug-in from here on
    EXPECT_EQ(plugin->vendorSpecific(0x73744341, 0x57686565, nullptr, 2.0f), 1);
    EXPECT_EQ(editor->lastDistance, 2.0f);
    EXPECT_EQ(plugin->vendorSpecific(0x73744341, 0, nullptr, 3.0f), 0);
    plugin->setParameter(4, 2.0f);
    plugin->beginEdit(9999);
    plugin->endEdit(9999);
    EXPECT_EQ(editor->changes, (std::vector<std::pair<std::int32_t, float>>{{4, 1.0f}}));
    EXPECT_EQ(editor->edited, (std::vector<std::int32_t>{9999, -1}));
    EXPECT_EQ(hostLog.count(audioMasterBeginEdit), 1u);
    EXPECT_EQ(hostLog.count(audioMasterEndEdit), 1u);
}

TEST_F(APluginTest, ConversionRunsBetweenItsTwoMessagesAndReportsTheOutcome) {
    plugin->model().runConversion();
    EXPECT_TRUE(services.messages.empty());  // nothing chosen: nothing shown

    qvx::test_support::ScratchFolder folder;
    std::vector<qvx::ProgramImage> programs;
    for (int g = 0; g < 128; ++g) {
        std::string name = "P";
        name += std::to_string(g);
        programs.push_back(qvx::test_support::currentImage(name));
    }
    const auto bank = folder.write("bank.fxb", qvx::encodeBankFile(programs, 1));
    const auto text = folder.write("notes.fxb", {'h', 'i'});
    const std::string out = (folder / "out").string();

    auto& job = plugin->model().job();
    qvx::copyBounded(job.sourcePaths[0], bank.string().c_str());
    qvx::copyBounded(job.sourcePaths[1], text.string().c_str());
    qvx::copyBounded(job.exportFolder, out.c_str());
    job.sourceCount = 1;
    plugin->model().runConversion();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0], "Started Converting");
    EXPECT_EQ(services.messages[1], "Finished Converting\n\n128 patches written to " + out);
    EXPECT_EQ(services.messageFlags, (std::vector<unsigned>{0, 0}));
    EXPECT_EQ(qvx::test_support::filesIn(folder / "out").size(), 128u);

    job.sourceCount = 2;
    plugin->model().runConversion();
    ASSERT_EQ(services.messages.size(), 4u);
    // The same bank again: its patches are already there.
    EXPECT_EQ(services.messages[3], "Finished Converting\n\n128 patches up to date in " + out +
                                        "\n\n1 bank refused\n\nnotes.fxb: not a VST bank or program file");

    // A bank whose header says another layout is read as ours all the same,
    // and said so.
    auto other = qvx::encodeBankFile(programs, 1);
    other[27] = 64;
    for (std::size_t g = 0; g < 128; ++g) {
        other[qvx::kBankHeaderSize + g * qvx::kProgramBlockSize + 26] = 0;
        other[qvx::kBankHeaderSize + g * qvx::kProgramBlockSize + 27] = 10;
    }
    qvx::copyBounded(job.sourcePaths[1], folder.write("other.fxb", other).string().c_str());
    plugin->model().runConversion();
    ASSERT_EQ(services.messages.size(), 6u);
    EXPECT_EQ(services.messages[5], "Finished Converting\n\n128 patches written to " + out +
                                        ", 128 unchanged\n\nother.fxb: the bank says 64 programs of 10 "
                                        "parameters; read as 128 of 800");
}

// A zip dropped onto the editor and changed before Convert, while the
// plug-in lives on: rewritten in place with its size and time kept, with
// other names inside, or damaged in one entry. Nothing of either is
// converted, each bank of it is refused with the reason, and the damaged zip
// dropped again is refused whole: the same rule at Convert as at the drop.
TEST_F(APluginTest, AZipChangedAfterTheDropIsRefusedAtConvert) {
    qvx::test_support::ScratchFolder folder;
    const std::vector<std::uint8_t> bank =
        qvx::encodeBankFile(std::vector<qvx::ProgramImage>(128, qvx::test_support::currentImage("Pad")), 1);
    const auto pack = [&](const char* first, const char* second) {
        return qvx::test_support::ZipBuilder().add(first, bank).add(second, bank).bytes();
    };
    const std::filesystem::path zip = folder.write("pack.zip", pack("a.fxb", "b.fxb"));
    const std::string out = (folder / "out").string();
    auto& model = plugin->model();
    qvx::copyBounded(model.job().exportFolder, out.c_str());
    const std::string refused =
        "Finished Converting\n\n0 patches written\n\n2 banks refused\n\n"
        "a.fxb: the archive changed after it was opened; nothing more of it is converted\n"
        "b.fxb: the archive changed after it was opened; nothing more of it is converted";

    // The same file, size and time, other bytes: nothing but the bytes tells.
    const auto rewriteInPlace = [&](const std::vector<std::uint8_t>& bytes) {
        const auto time = std::filesystem::last_write_time(zip);
        {
            std::fstream inPlace(zip, std::ios::binary | std::ios::in | std::ios::out);
            inPlace.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::filesystem::last_write_time(zip, time);
    };

    model.takeDroppedFiles({zip.string()}, false);
    ASSERT_EQ(model.job().sourceCount, 2);
    rewriteInPlace(pack("c.fxb", "d.fxb"));
    model.runConversion();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1], refused);
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    folder.write("pack.zip", pack("a.fxb", "b.fxb"));
    model.takeDroppedFiles({zip.string()}, false);
    std::vector<std::uint8_t> damaged = pack("a.fxb", "b.fxb");
    damaged[100] ^= 0xFF;  // inside the first entry's data: the second still reads whole
    rewriteInPlace(damaged);
    model.runConversion();
    ASSERT_EQ(services.messages.size(), 4u);
    EXPECT_EQ(services.messages[3], refused);
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    model.takeDroppedFiles({zip.string()}, false);
    ASSERT_EQ(services.messages.size(), 5u);
    EXPECT_EQ(services.messages[4],
              "Nothing was chosen: a dropped zip archive could not be read.\n\npack.zip (a damaged archive: a.fxb: "
              "its checksum does not match its contents)");
}

// A folder of more banks than the job holds, dropped onto the editor: the
// first 256 are chosen, and a message says so before anything is converted.
TEST_F(APluginTest, BanksBeyondTheJobAreNamedBeforeConverting) {
    qvx::test_support::ScratchFolder folder;
    std::filesystem::create_directories(folder / "banks");
    for (int i = 1; i <= 257; ++i) folder.write("banks/bank " + std::to_string(i) + ".fxb", {'h', 'i'});
    const std::string out = (folder / "out").string();
    qvx::copyBounded(plugin->model().job().exportFolder, out.c_str());

    plugin->model().takeDroppedFiles({(folder / "banks").string()}, false);
    EXPECT_EQ(plugin->model().job().sourceCount, 256);
    EXPECT_STREQ(plugin->model().job().sourceNames[255].data(), "bank 256.fxb");
    plugin->model().runConversion();
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[0],
              "You chose 257 banks; the converter takes 256 at a time.\n\nThe first 256 are chosen now. After you "
              "convert them, the last one (\"bank 257.fxb\") is chosen for you: press CONVERT again to convert it "
              "too.");
    EXPECT_EQ(services.messages[1], "Started Converting");
    EXPECT_NE(services.messages[2].find("256 banks refused"), std::string::npos) << services.messages[2];
    EXPECT_TRUE(services.messages[2].ends_with(
        "\n\nBank 257 of the 257 you chose (\"bank 257.fxb\") is chosen now: press CONVERT to convert it."))
        << services.messages[2];
    EXPECT_EQ(plugin->model().job().sourceCount, 1);
}

// The editor that the plug-in makes edits the plug-in: its buttons run the
// plug-in's commands on its job and services.
TEST_F(APluginTest, TheEditorsButtonsRunThePluginsCommands) {
    auto* editor = static_cast<uEditor*>(plugin->getEditor());
    ASSERT_TRUE(editor->open(nullptr));
    auto click = [&](CKickButton* button) {
        ASSERT_NE(button, nullptr);
        const CRect& r = button->getViewSize();
        editor->getFrame()->mouseDown(CPoint(r.left + 5, r.top + 5), kLButton);
        editor->getFrame()->mouseUp(CPoint(r.left + 5, r.top + 5));
    };
    click(editor->convertControl());  // nothing chosen: nothing shown
    EXPECT_TRUE(services.messages.empty());

    services.fileAnswer = {std::string("C:\\B\\a.fxb") + '\0', 5};
    click(editor->selectFilesControl());
    EXPECT_EQ(plugin->model().job().sourceCount, 1);

    services.folderAnswer = "D:\\Out";
    click(editor->selectFolderControl());
    EXPECT_STREQ(plugin->model().job().exportFolder.data(), "D:\\Out");

    qvx::test_support::ScratchFolder folder;
    const auto document = folder.write("help.pdf", {'%', 'P', 'D', 'F'});
    services.converterSettings["Help"] = document.string();
    click(editor->helpControl());
    EXPECT_EQ(services.openedDocuments, std::vector<std::string>{document.string()});
    editor->close();
}

// The editor's window owns the message boxes while it is open, and no
// window once it is closed: the services record the owner of each box.
TEST_F(APluginTest, TheMessageBoxesBelongToTheEditorsWindowWhileItIsOpen) {
    int elsewhere = 0;  // an owner that neither opening nor closing gives
    qvx::test_support::ScratchFolder folder;
    const std::string notes = folder.write("notes.txt", {'h', 'i'}).string();
    auto* editor = static_cast<uEditor*>(plugin->getEditor());

    services.messageOwner = &elsewhere;
    ASSERT_TRUE(editor->open(nullptr));
    void* window = editor->getFrame()->getSystemWindow();
    EXPECT_EQ(services.messageOwner, window);
    plugin->model().takeDroppedFiles({notes}, false);  // nothing to choose: one box
    ASSERT_EQ(services.messageOwners.size(), 1u);
    EXPECT_EQ(services.messageOwners[0], window);

    services.messageOwner = &elsewhere;
    editor->close();
    EXPECT_EQ(services.messageOwner, nullptr);
    plugin->model().takeDroppedFiles({notes}, false);
    ASSERT_EQ(services.messageOwners.size(), 2u);
    EXPECT_EQ(services.messageOwners[1], nullptr);
}

// A host may delete the effect with its editor still open: the editor lets
// go of its window while the model and the system's services it was given
// are still there (the sanitizer build sees any use of them after they went).
TEST_F(APluginTest, DeletedWithItsEditorOpenItsEditorClosesFirst) {
    auto withSystemServices = std::make_unique<APlugin>(recordingHost);
    AEffEditor* editor = withSystemServices->getEditor();
    ASSERT_TRUE(editor->open(nullptr));
    ASSERT_TRUE(editor->isOpen());
    withSystemServices.reset();
}

TEST_F(APluginTest, DisplayTexts) {
    char text[256] = "untouched";
    qvx::copyBounded(plugin->model().job().folderText, "D:\\Out");
    plugin->model().getDisplayText(1, text);
    EXPECT_STREQ(text, "D:\\Out");
    plugin->model().getDisplayText(0, text);
    EXPECT_STREQ(text, "None");
    plugin->model().getDisplayText(2, text);
    EXPECT_STREQ(text, "None");
}

}  // namespace
}  // namespace qvx
