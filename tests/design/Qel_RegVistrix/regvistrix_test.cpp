/*
 * Checks what Register leaves in the shared DesignRecord, and how the file name editor it
 * registers works with an open dialog. The first test empties the record before and after itself,
 * so that entries from elsewhere don't upset its counts and its own don't stay behind. The second
 * puts a scripted dialog in place through SetOpenDialogProvider, then compares what the editor
 * showed the dialog with what it took back.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "qel/design/Qel_RegVistrix.h"

namespace qel {
namespace {

TEST(RegVistrix, RegisterRecordsPaletteAndEditors) {
  DesignRecord() = {};
  Register();
  const TDesignRecord& r = DesignRecord();
  ASSERT_TRUE(r.DemandLoadState.has_value());
  EXPECT_EQ(int(*r.DemandLoadState), 1);
  ASSERT_EQ(r.Pages.size(), 1u);
  EXPECT_EQ(r.Pages[0].Page, "Qel-Gui");
  std::vector<std::string> names;
  for (TComponentClass c : r.Pages[0].Classes) names.emplace_back(c.ClassName);
  EXPECT_EQ(names, (std::vector<std::string>{"TMeter", "TMarkSel", "TColSel", "TGradFill", "TNTabEd", "TNumLab",
                                             "TNumIO", "TNumIO2", "TOnOffBut", "TMiniCal", "TRotLab", "TSevenSeg",
                                             "TProgBar", "TRasterLab", "TFolderTree", "TThumbnails", "TReportListView",
                                             "TRepSpeedButton", "TRLData"}));
  // One bitmap per class, named in capitals; four of them in 16 colours.
  const auto bitmaps = PaletteBitmapResources();
  // Must be an ASSERT: the loop below indexes bitmaps by positions in names, so a shorter list
  // would be read past its end.
  ASSERT_EQ(bitmaps.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string upper = names[i];
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(bitmaps[i].ResourceName, upper);
    const bool sixteen = upper == "TONOFFBUT" || upper == "TRLDATA" || upper == "TROTLAB" || upper == "TSEVENSEG";
    // ColorBits is a depth: 4 bits give 16 colours, 8 bits give 256.
    EXPECT_EQ(bitmaps[i].ColorBits, sixteen ? 4 : 8) << upper;
  }
  ASSERT_EQ(r.PropertyEditors.size(), 2u);
  const char* props[] = {"AnchorImage", "BackgroundImg"};
  for (size_t i = 0; i < 2; ++i) {
    const TRegisteredPropertyEditor& e = r.PropertyEditors[i];
    EXPECT_EQ(e.PropertyType, "string");
    EXPECT_EQ(e.ComponentClass, vistrixrt::TMeter);
    EXPECT_EQ(e.PropertyName, props[i]);
    EXPECT_EQ(e.EditorClass.ClassName, "TFDFileNameProperty");
    auto ed = e.EditorClass.Create();
    EXPECT_TRUE(ed->GetAttributes().Contains(paDialog));
    EXPECT_TRUE(ed->GetAttributes().Contains(paMultiSelect));
    EXPECT_TRUE(ed->GetAttributes().Contains(paRevertable));
  }
  DesignRecord() = {};
}

// Stands in for the user: it notes the filter and name the editor set before running the dialog,
// and changes the name only when it accepts.
struct TScriptedOpenDialog final : TOpenDialogProvider {
  bool Accept = false;
  std::string Chosen, SeenFilter, SeenName;
  int Runs = 0;
  bool Run(TOpenDialog& Dialog) override {
    ++Runs;
    SeenFilter = Dialog.Filter();
    SeenName = Dialog.FileName();
    if (Accept) Dialog.SetFileName(Chosen);
    return Accept;
  }
};

TEST(RegVistrix, FileNameEditor) {
  TScriptedOpenDialog dlg;
  SetOpenDialogProvider(&dlg);
  TFDFileNameProperty p;
  p.SetValue("old.bmp");
  p.Edit();  // cancelled: unchanged
  EXPECT_EQ(dlg.Runs, 1);
  EXPECT_EQ(dlg.SeenFilter, "Windows Bitmap Files|*.bmp|All Files|*.*");
  EXPECT_EQ(dlg.SeenName, "old.bmp");
  EXPECT_EQ(p.GetValue(), "old.bmp");
  dlg.Accept = true;
  dlg.Chosen = "/tmp/new image.bmp";
  p.Edit();
  EXPECT_EQ(p.GetValue(), "/tmp/new image.bmp");
  // dlg is a local whose address was handed over, so it must be taken out before the test returns.
  // Runs staying at 2 below shows that the last Edit didn't reach it.
  SetOpenDialogProvider(nullptr);
  p.Edit();  // the default provider cancels
  EXPECT_EQ(p.GetValue(), "/tmp/new image.bmp");
  EXPECT_EQ(dlg.Runs, 2);
}

}  // namespace
}  // namespace qel
