/*
 * Drives TUnivSaveDialog through its two front ends, the platform dialog and the host's own
 * dialog, and checks what Execute returns, which name it leaves in FileName and which events it
 * calls on the way. A scripted provider stands in for the platform dialog: it records what each
 * pass was given and answers from a list of steps. The own dialog is played by an OnFileSelect
 * handler that answers from a list of names. In both, the number of recorded passes selects the
 * next answer, so a test has to clear the record before it starts a new script.
 */
#include "qel/platform/sys/savedialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using qeltest::WriteBytes;

// Plays the user of the platform dialog: every run takes the next step of the script, and
// cancels once the script is used up.
class TScriptedProvider : public TSaveDialogProvider {
 public:
  // One pass of the script. The members take effect in the order name, type, error, accept:
  // {"noext", 2, false} types a name, switches to type 2 and then cancels.
  struct TStep {
    std::string Typed;  // typed into the name box first ("" leaves it)
    int PickType = 0;   // then another file type picked (0: none)
    bool Accept = true;
    // A nonzero code makes the pass fail, whatever Accept says.
    uint32_t Error = 0;
  };
  // A copy of the dialog's settings on entry, because the dialog object is gone by the time a test
  // looks at them.
  struct TShown {
    std::string Title, Folder, FileName;
    std::vector<TFileTypeItem> Types;
    int TypeIndex = 0;
    HWND Parent = 0;
    TComponent* Owner = nullptr;
  };

  // Indexed by the number of entries in Shown, so clearing Shown rewinds the script to its first
  // step.
  std::vector<TStep> Steps;
  std::vector<TShown> Shown;
  // The content of the name box after each type pick. It shows the rename made by OnTypeChange
  // even when the pass is then cancelled.
  std::vector<std::string> TypedAfterTypeChange;

  bool Run(TFileSaveDialog& D, HWND Parent, uint32_t& ErrorCode) override {
    // Recorded before the end of the script is tested, so the cancelled pass counts too: two steps
    // that are both refused leave three entries.
    Shown.push_back({D.Title(), D.DefaultFolder(), D.FileName(), D.FileTypes(), D.FileTypeIndex(), Parent, D.Owner()});
    if (Shown.size() > Steps.size()) return false;
    // Shown already holds the current pass, so the first pass reads Steps[0].
    const TStep& s = Steps[Shown.size() - 1];
    if (!s.Typed.empty()) D.SetTypedFileName(s.Typed);
    if (s.PickType != 0) {
      // The index has to change before the event is called, so that the handler sees the newly
      // picked type.
      D.SetFileTypeIndex(s.PickType);
      if (D.OnTypeChange) D.OnTypeChange(&D);
      TypedAfterTypeChange.push_back(D.TypedFileName());
    }
    // False with ErrorCode set is a failure and makes Execute raise; false with ErrorCode left
    // alone is an ordinary cancel.
    if (s.Error != 0) {
      ErrorCode = s.Error;
      return false;
    }
    if (!s.Accept) return false;
    // Accepting turns the content of the name box into the result; a cancelled pass never gets
    // here and leaves the dialog's FileName alone.
    D.SetFileName(D.TypedFileName());
    return true;
  }
};

class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The provider is a setting that outlives the test, while FUser dies with the fixture. The
    // previous one is therefore kept and put back in TearDown, also after a test that installed a
    // different one itself.
    FPrevious = SetSaveDialogProvider(&FUser);
    FDlg.SetName("SaveDlg");
  }
  void TearDown() override { SetSaveDialogProvider(FPrevious); }

  // Returns the message of the exception Execute raises. The fallback text makes a run that raises
  // nothing fail the comparison with a readable value; exceptions of other types pass through.
  std::string Raised() {
    try {
      FDlg.Execute();
    } catch (const EQELFileSysError& e) {
      return e.what();
    }
    return "(nothing raised)";
  }
  // Makes the own dialog answer the names in turn (then cancel), counting its calls.
  void OwnDialogAnswers(std::vector<std::string> Names) {
    FDlg.SetUseStandardDialog(false);
    // Names is captured by value because the handler stays assigned after this call returns.
    // Progress is read from FSelectCalls, so a test that wants the first name again clears that
    // list.
    FDlg.OnFileSelect = [this, Names](TObject* Sender, const std::string& Params, TModalResult& Reply,
                                      std::string& Name) {
      EXPECT_EQ(Sender, &FDlg);
      EXPECT_EQ(Params, FDlg.Parameters());
      // The reply arrives preset to mrCancel, so a handler that leaves it alone cancels the
      // dialog. That is also how the script ends once the names are used up.
      EXPECT_EQ(Reply, mrCancel);
      // Stored before Name is overwritten: this is the name the dialog proposed, not the answer.
      FSelectCalls.push_back(Name);
      if (FSelectCalls.size() <= Names.size()) {
        Name = Names[FSelectCalls.size() - 1];
        Reply = mrOk;
      }
    };
  }

  qeltest::TempDir FTmp;
  TScriptedProvider FUser;
  TSaveDialogProvider* FPrevious = nullptr;
  TUnivSaveDialog FDlg;
  std::vector<std::string> FSelectCalls;
};

TEST_F(SaveDialog, DefaultsAndTheDesktoplessProvider) {
  EXPECT_TRUE(FDlg.UseStandardDialog());
  EXPECT_EQ(FDlg.FilterIndex(), 1);
  EXPECT_EQ(FDlg.ForbiddenDir(), "");
  EXPECT_EQ(FDlg.ParentWnd(), 0u);
  EXPECT_FALSE(FDlg.OnFileSelect || FDlg.OnFileCheck || FDlg.OnOverwrite || FDlg.OnForbiddenDir);
  // Without a desktop the platform dialog answers "cancelled".
  SetSaveDialogProvider(nullptr);
  FDlg.SetFileName("keep.txt");
  EXPECT_FALSE(FDlg.Execute());
  EXPECT_EQ(FDlg.FileName(), "keep.txt");
  // A plain cancel leaves the error code at 0, which tells it apart from a failed dialog.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The script is empty here, so each Execute is one cancelled pass, which is enough to record how
// the platform dialog was set up.
TEST_F(SaveDialog, ParametersReachThePlatformDialog) {
  struct {
    std::string Filter;
    std::vector<std::string> Types;  // display name, mask, ...
  } const cases[] = {
      {"Text|*.txt|All|*.*", {"Text", "*.txt", "All", "*.*"}},
      {"Text|*.txt|All", {"Text", "*.txt"}},  // a description without its mask is dropped
      {"", {}},
  };
  for (const auto& c : cases) {
    FUser.Shown.clear();
    FDlg.SetParameters("caption=\"Save data\" filter=\"" + c.Filter + "\" initialdir=\"/home/x\"");
    // The index is handed on as it is: 2 arrives even in the cases that have one file type or
    // none.
    FDlg.SetFilterIndex(2);
    FDlg.SetFileName("start.txt");
    FDlg.SetParentWnd(77);
    EXPECT_FALSE(FDlg.Execute());
    ASSERT_EQ(FUser.Shown.size(), 1u);
    const auto& s = FUser.Shown[0];
    EXPECT_EQ(s.Title, "Save data");
    EXPECT_EQ(s.Folder, "/home/x");
    EXPECT_EQ(s.FileName, "start.txt");
    EXPECT_EQ(s.TypeIndex, 2);
    EXPECT_EQ(s.Parent, 77u);
    EXPECT_EQ(s.Owner, &FDlg);
    std::vector<std::string> types;
    for (const auto& t : s.Types) {
      types.push_back(t.DisplayName);
      types.push_back(t.FileMask);
    }
    EXPECT_EQ(types, c.Types) << c.Filter;
  }
  // The platform dialog lives for one pass.
  EXPECT_EQ(FDlg.ComponentCount(), 0);
}

TEST_F(SaveDialog, ExtensionIsForcedAndTypeChangesRename) {
  const std::string dir = FTmp.Path().string() + "/";
  FDlg.SetParameters("filter=\"Text|*.txt|All|*.*\" ext=\"csv\"");
  // The ext parameter beats both the typed extension and the first filter type, so a.txt comes
  // back as a.csv.
  FUser.Steps = {{dir + "a.txt"}};
  EXPECT_TRUE(FDlg.Execute());
  EXPECT_EQ(FDlg.FileName(), dir + "a.csv");

  // The new string replaces the old one as a whole. If ext were still in force, the accepted name
  // below would end in .csv.
  FDlg.SetParameters("filter=\"Text|*.txt|CSV|*.csv|All|*.*\"");
  FDlg.SetFileName(dir + "start.txt");
  // Each step ends its own Execute: three cancel, the last accepts. Type 2 is *.csv, so
  // sub/name.txt becomes name.csv and noext becomes noext.csv. The second step types nothing and
  // picks *.txt, which yields start.txt.
  FUser.Steps = {{dir + "sub/name.txt", 2, false}, {"", 1, false}, {"noext", 2, false}, {"kept.txt", 3, true}};
  FUser.TypedAfterTypeChange.clear();
  // The accepted run above left one entry, which would make the new script begin at its second
  // step.
  FUser.Shown.clear();
  // The second run still proposes start.txt, so the name typed in the cancelled first run must not
  // have reached FileName.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(FDlg.Execute());
  EXPECT_TRUE(FDlg.Execute());
  // The directory is dropped and the extension replaced or added; "*.*" leaves the name, and an
  // empty box takes the dialog's file name.
  EXPECT_EQ(FUser.TypedAfterTypeChange, (std::vector<std::string>{"name.csv", "start.txt", "noext.csv", "kept.txt"}));
  // The type picked by the user is carried back into FilterIndex.
  EXPECT_EQ(FDlg.FilterIndex(), 3);
  EXPECT_EQ(FDlg.FileName(), "kept.txt");
}

TEST_F(SaveDialog, FailuresRaise) {
  FUser.Steps = {{"", 0, false, 0x3002}};
  EXPECT_EQ(Raised(), "Component \"SaveDlg\": Error in standard dialog (errnum = $3002).");
  // The dialog component has to be released on the failing path as well.
  EXPECT_EQ(FDlg.ComponentCount(), 0);
  FDlg.SetUseStandardDialog(false);
  EXPECT_EQ(Raised(), "Component \"SaveDlg\": File select dialog is not assigned");
  const std::string existing = FTmp.File("exists.txt");
  WriteBytes(existing, "x");
  FDlg.SetUseStandardDialog(true);
  FUser.Steps = {{existing}};
  // Shown still holds the failed pass. Without the reset, the one-step script would count as used
  // up and the run would end as a cancel instead of raising.
  FUser.Shown.clear();
  // The chosen file exists, so a handler that is not assigned is an error and never counts as
  // consent.
  EXPECT_EQ(Raised(), "Component \"SaveDlg\": Overwrite dialog is not assigned");
  FUser.Shown.clear();
  // This question knows mrYes, mrNo and mrCancel; another reply raises instead of being read as a
  // refusal.
  FDlg.OnOverwrite = [](TObject*, const std::string&, TModalResult& R) { R = mrAbort; };
  EXPECT_EQ(Raised(), "Component \"SaveDlg\": Invalid reply argument from overwrite dialog");
}

TEST_F(SaveDialog, OwnDialogReplies) {
  FDlg.SetParameters("filter=\"Text|*.txt\" own=\"1\"");
  FDlg.SetFileName("start");
  OwnDialogAnswers({FTmp.File("new.txt")});
  EXPECT_TRUE(FDlg.Execute());
  EXPECT_EQ(FDlg.FileName(), FTmp.File("new.txt"));
  EXPECT_EQ(FSelectCalls, std::vector<std::string>{"start"});
  EXPECT_FALSE(FDlg.Execute());  // the handler left mrCancel
  // Unlike the overwrite question, file selection takes mrAbort as a cancel and raises nothing.
  FDlg.OnFileSelect = [](TObject*, const std::string&, TModalResult& R, std::string&) { R = mrAbort; };
  EXPECT_FALSE(FDlg.Execute());
  EXPECT_TRUE(FUser.Shown.empty());  // the platform dialog never came up
}

TEST_F(SaveDialog, OverwriteReplies) {
  const std::string a = FTmp.File("a.txt"), b = FTmp.File("b.txt");
  WriteBytes(a, "x");
  // Used up from the front. Once it is empty the handler leaves the reply at its preset mrNo,
  // which sends the user back to the dialog.
  std::vector<TModalResult> replies;
  std::vector<std::string> asked;
  FDlg.OnOverwrite = [&](TObject* Sender, const std::string& Name, TModalResult& R) {
    EXPECT_EQ(Sender, &FDlg);
    EXPECT_EQ(R, mrNo);
    asked.push_back(Name);
    if (!replies.empty()) {
      R = replies.front();
      replies.erase(replies.begin());
    }
  };
  struct {
    std::vector<TModalResult> Replies;
    bool Result;
    size_t Passes;
  } const cases[] = {
      {{mrYes}, true, 1},
      {{mrCancel}, false, 1},
      {{mrNo, mrYes}, true, 2},
      {{}, false, 3},  // the preset asks again, until the user cancels
  };
  for (const auto& c : cases) {
    replies = c.Replies;
    asked.clear();
    FUser.Shown.clear();
    FDlg.SetFileName("");
    // Both steps choose the existing file. With {mrNo, mrYes} the second pass succeeds; with no
    // replies both passes are refused and the third finds the script used up and cancels. The
    // one-pass cases never read the second step.
    FUser.Steps = {{a}, {a}};
    EXPECT_EQ(FDlg.Execute(), c.Result);
    EXPECT_EQ(FUser.Shown.size(), c.Passes);
    EXPECT_EQ(asked.front(), a);
    // The next pass starts from the name just chosen.
    if (c.Passes > 1) {
      EXPECT_EQ(FUser.Shown[1].FileName, a);
    }
  }
  // A new file is not asked about; nor is one the host's own check calls new.
  asked.clear();
  FUser.Steps = {{b}};
  FUser.Shown.clear();
  EXPECT_TRUE(FDlg.Execute());
  EXPECT_TRUE(asked.empty());
}

TEST_F(SaveDialog, WhetherTheFileExists) {
  const std::string a = FTmp.File("a.txt"), b = FTmp.File("b.txt"), dangling = FTmp.File("dangling");
  WriteBytes(a, "x");
  // The target does not exist, so a check that follows the link finds nothing although the link
  // itself is there.
  ASSERT_EQ(::symlink(FTmp.File("nowhere").c_str(), dangling.c_str()), 0);
  int asked = 0;
  // Cancelling at once ties the two results together: Execute succeeds exactly when this handler
  // was not asked.
  const TOnOverwriteEvent cancel = [&](TObject*, const std::string&, TModalResult& R) {
    ++asked;
    R = mrCancel;
  };
  FDlg.OnOverwrite = cancel;
  // The platform dialog asks the file system: an existing file is never replaced unasked, and a
  // dangling link counts as existing.
  for (const auto& [name, exists] : {std::pair{a, true}, {b, false}, {dangling, true}}) {
    asked = 0;
    FUser.Steps = {{name}};
    FUser.Shown.clear();
    EXPECT_EQ(FDlg.Execute(), !exists) << name;
    EXPECT_EQ(asked, exists ? 1 : 0) << name;
  }
  // An own dialog without OnFileCheck takes every file as new, and needs no OnOverwrite.
  FDlg.OnOverwrite = nullptr;
  for (const std::string& name : {a, b, dangling}) {
    FSelectCalls.clear();
    OwnDialogAnswers({name});
    EXPECT_TRUE(FDlg.Execute()) << name;
    EXPECT_EQ(FDlg.FileName(), name);
  }
  FDlg.OnOverwrite = cancel;
  // With one, the host's answer holds.
  std::vector<std::string> checked;
  bool answer = false;
  // Exists arrives as false, so a handler that does nothing declares the file new.
  FDlg.OnFileCheck = [&](TObject* Sender, const std::string& Name, bool& Exists) {
    EXPECT_EQ(Sender, &FDlg);
    EXPECT_FALSE(Exists);
    checked.push_back(Name);
    Exists = answer;
  };
  // The host's answers contradict the disk: a exists but is called new, b does not but is called
  // existing. The outcome can therefore come only from the handler.
  for (const auto& [name, host] : {std::pair{a, false}, {b, true}}) {
    asked = 0;
    answer = host;
    FSelectCalls.clear();
    OwnDialogAnswers({name});
    EXPECT_EQ(FDlg.Execute(), !host) << name;
    EXPECT_EQ(asked, host ? 1 : 0) << name;
  }
  EXPECT_EQ(checked, (std::vector<std::string>{a, b}));
}

TEST_F(SaveDialog, ForbiddenDirectoryPaths) {
  const std::string t = FTmp.Path().string();
  fs::create_directories(FTmp.Path() / "sys" / "deep");
  fs::create_directories(FTmp.Path() / "sys2");
  fs::create_directories(FTmp.Path() / "other");
  fs::create_directory_symlink(FTmp.Path() / "sys", FTmp.Path() / "link");
  // A relative link target counts from the directory that holds the link, so other/rel leads to
  // sys/deep.
  fs::create_directory_symlink("../sys/deep", FTmp.Path() / "other" / "rel");
  // Two links that point at each other, so following either one never reaches a directory.
  fs::create_symlink(FTmp.Path() / "loop1", FTmp.Path() / "loop2");
  fs::create_symlink(FTmp.Path() / "loop2", FTmp.Path() / "loop1");
  // The directory part decides, after links and dots are resolved. In other/rel/../../other, rel
  // leads to sys/deep, two steps up reach the temporary directory, and other is allowed. Being
  // inside sys under one reading of "\" is enough: sys\x.dat is inside only if "\" separates,
  // sys/x\..\..\y.dat only if it does not.
  struct {
    std::string Name;
    bool Forbidden;
  } const cases[] = {
      {t + "/sys/x.dat", true},
      {t + "/sys/deep/x.dat", true},
      {t + "/SYS/x.dat", true},  // case is ignored
      {t + "/sys2/x.dat", false},
      {t + "/sys", false},  // a file beside the directory
      {t + "/other/x.dat", false},
      {t + "/other/../sys/x.dat", true},
      {t + "/sys/../other/x.dat", false},
      {t + "/./sys//x.dat", true},
      {t + "/nothing/../sys/x.dat", true},
      {t + "/link/x.dat", true},
      {t + "/other/rel/x.dat", true},
      {t + "/other/rel/../../other/x.dat", false},  // ".." after a link leaves its target
      {t + "/link/../other/x.dat", false},
      {t + "/sys\\x.dat", true},  // "\" read as a separator
      {t + "/other\\..\\sys\\x.dat", true},
      {t + "/sys/x\\..\\..\\y.dat", true},  // on Linux this file lands inside sys
      {t + "/loop1/x.dat", true},           // cannot be resolved: refused
  };
  // Spellings of one directory: plain, with a trailing slash, with "..", and through a link. The
  // whole table must come out the same for each.
  const std::string forbiddenForms[] = {t + "/sys", t + "/sys/", t + "/other/../sys", t + "/link"};
  std::string seen;
  FDlg.OnForbiddenDir = [&](TObject*, const std::string& Path, TModalResult& R) {
    seen = Path;
    R = mrCancel;
  };
  for (const auto& forbidden : forbiddenForms) {
    FDlg.SetForbiddenDir(forbidden);
    for (const auto& c : cases) {
      seen.clear();
      FSelectCalls.clear();
      OwnDialogAnswers({c.Name});
      EXPECT_EQ(FDlg.Execute(), !c.Forbidden) << forbidden << " " << c.Name;
      if (c.Forbidden) {
        // The handler gets the directory part as typed, unresolved and with its last separator:
        // for other/../sys/x.dat the path ends in other/../sys/. Either kind of separator can be
        // the last one.
        EXPECT_EQ(seen, c.Name.substr(0, c.Name.find_last_of("/\\") + 1)) << c.Name;
      }
    }
  }
  // With "\" as its separators too.
  std::string backslashed = t + "/sys";
  for (char& ch : backslashed)
    if (ch == '/') ch = '\\';
  FDlg.SetForbiddenDir(backslashed);
  for (const auto& c : cases) {
    FSelectCalls.clear();
    OwnDialogAnswers({c.Name});
    EXPECT_EQ(FDlg.Execute(), !c.Forbidden) << backslashed << " " << c.Name;
  }
  // A name without a directory part is never forbidden, whatever the working directory.
  FDlg.SetForbiddenDir(t + "/sys");
  seen.clear();
  FSelectCalls.clear();
  OwnDialogAnswers({"x.dat"});
  // Runs inside the forbidden tree, where completing the name from the working directory would get
  // it refused.
  EXPECT_TRUE(qeltest::InDirectory(t + "/sys/deep", [&] { return FDlg.Execute(); }));
  EXPECT_EQ(seen, "");
  // An empty ForbiddenDir forbids nothing.
  FDlg.SetForbiddenDir("");
  FSelectCalls.clear();
  OwnDialogAnswers({t + "/sys/x.dat"});
  EXPECT_TRUE(FDlg.Execute());
}

TEST_F(SaveDialog, ForbiddenDirectoryReplies) {
  // Neither sys nor the files exist on disk, so the check has to work on paths not yet created,
  // and no overwrite question interferes.
  const std::string bad = FTmp.File("sys/x.dat"), good = FTmp.File("ok.dat");
  FDlg.SetForbiddenDir(FTmp.File("sys"));
  struct {
    bool Handler;
    std::vector<TModalResult> Replies;  // the handler's answers in turn (none: leaves the preset)
    bool Result;
    std::string Name;
    size_t Passes;
  } const cases[] = {
      {false, {}, true, bad, 1},                                        // accepted without a handler
      {true, {}, true, bad, 1},                                         // the preset accepts too
      {true, {mrNo}, true, good, 2}, {true, {mrRetry}, true, good, 2},  // any reply but mrYes and mrCancel refuses
      {true, {mrYes}, true, bad, 1}, {true, {mrCancel}, false, bad, 1},
  };
  for (bool standard : {true, false}) {
    for (const auto& c : cases) {
      // A fresh copy for each round, because the handler uses the answers up.
      std::vector<TModalResult> replies = c.Replies;
      FDlg.OnForbiddenDir = nullptr;
      if (c.Handler)
        FDlg.OnForbiddenDir = [&](TObject* Sender, const std::string& Path, TModalResult& R) {
          EXPECT_EQ(Sender, &FDlg);
          EXPECT_EQ(Path, FTmp.File("sys/"));
          // The preset is mrYes, the opposite of the overwrite question's mrNo, so a handler that
          // leaves it alone accepts the directory.
          EXPECT_EQ(R, mrYes);
          if (!replies.empty()) {
            R = replies.front();
            replies.erase(replies.begin());
          }
        };
      FSelectCalls.clear();
      FUser.Shown.clear();
      // After a refusal the second name, ok.dat, lies outside sys, so the handler is not called
      // again and two passes are enough.
      FUser.Steps = {{bad}, {good}};
      FDlg.SetUseStandardDialog(standard);
      if (!standard) OwnDialogAnswers({bad, good});
      EXPECT_EQ(FDlg.Execute(), c.Result);
      EXPECT_EQ(FDlg.FileName(), c.Name);
      EXPECT_EQ(standard ? FUser.Shown.size() : FSelectCalls.size(), c.Passes);
      // The next pass starts from the refused name.
      if (c.Passes > 1) {
        EXPECT_EQ(standard ? FUser.Shown[1].FileName : FSelectCalls[1], bad);
      }
    }
  }
}

TEST_F(SaveDialog, ExtractParams) {
  // Names are matched without regard to case. Numbers take a comma or a point as decimal sign, the
  // integer form reads leading digits (42abc gives 42), and text without a number gives 0.
  FDlg.SetParameters("Scale=\"2,5\" count=\"42abc\" word=\"abc\" exp=\"1.5e3\" empty=\"\"");
  EXPECT_EQ(FDlg.ExtractParamAsDouble("scale"), 2.5);
  EXPECT_EQ(FDlg.ExtractParamAsDouble("exp"), 1500.0);
  EXPECT_EQ(FDlg.ExtractParamAsDouble("word"), 0.0);
  EXPECT_EQ(FDlg.ExtractParamAsInt("count"), 42);
  EXPECT_EQ(FDlg.ExtractParamAsInt("word"), 0);
  EXPECT_EQ(FDlg.ExtractParamAsString("SCALE"), "2,5");
  EXPECT_EQ(FDlg.ExtractParamAsString("missing"), "");
  // Only the numeric forms insist on a value: a parameter that is absent or empty raises, where
  // the string form returned an empty string for the absent one.
  for (const char* name : {"missing", "empty"}) {
    for (int asInt = 0; asInt < 2; ++asInt) {
      try {
        if (asInt != 0) {
          FDlg.ExtractParamAsInt(name);
        } else {
          FDlg.ExtractParamAsDouble(name);
        }
        // Reached only if the call above raised nothing.
        ADD_FAILURE() << name;
      } catch (const EQELFileSysError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Component \"SaveDlg\": ") + name + " is not specified in property Parameters");
      }
    }
  }
}

}  // namespace
}  // namespace qel
