/*
 * Checks controls without a window system: messages are handed straight to a control with Perform
 * or sent through the application's queue, and the tests look at the events fired, the state left
 * behind and the pixels painted. Events are recorded as strings in a log, so one comparison covers
 * both their order and their arguments. The application object and the cursor registry are shared
 * by the whole process, so a test that changes them has to put them back. Parents, children and
 * owners are mostly locals, and a child declared after its parent is destroyed before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qel/platform/controls/controls.h"
#include "qel/platform/graphics/graphics.h"

using namespace qel;

namespace {

// A control that records what reaches it, in order.
class TProbe : public TCustomControl {
 public:
  // The handlers capture this, so they write to the log of this very object. A probe therefore has
  // to stay at one address, and tests that need to control its lifetime hold it through a
  // unique_ptr.
  explicit TProbe(TComponent* AOwner = nullptr) : TCustomControl(AOwner) {
    OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      // Buttons and shift states are logged as numbers: a left press with no other state reads
      // "down 0", then the bits of ssLeft, then "x,y".
      Log.push_back("down " + std::to_string(b) + " " + std::to_string(s.Bits()) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      Log.push_back("up " + std::to_string(b) + " " + std::to_string(s.Bits()) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
      Log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    OnClick = [this](TObject*) { Log.push_back("click"); };
    OnDblClick = [this](TObject*) { Log.push_back("dblclick"); };
    OnResize = [this](TObject*) { Log.push_back("resize"); };
  }
  std::vector<std::string> Log;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    // The right and bottom edges are exclusive, so this colours pixels 1 and 2 in both directions
    // and leaves row 0 and column 0 to the background.
    Canvas()->FillRect(TRect{1, 1, 3, 3});
  }
};

// Takes the folder from QEL_TEST_OUTPUT_DIR if that is set and not empty, otherwise test-output
// under the current directory. A folder that already exists is fine; one that can't be created
// raises an exception and fails the calling test.
std::filesystem::path ControlsOutputFolder() {
  const char* env = std::getenv("QEL_TEST_OUTPUT_DIR");
  auto folder =
      env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

TEST(Control, MouseMessagesFireEventsClickBeforeUpAndOnlyInside) {
  TProbe p;
  p.SetBounds(0, 0, 50, 40);
  // SetBounds has already logged a "resize", which would upset the exact comparison below.
  p.Log.clear();
  p.Perform(TControlMessage::MouseDown(mbLeft, {ssShift}, 5, 6));
  // x = 60 lies outside the 50 pixel width, yet the move is still reported. Being inside matters
  // for the click, not for moves or releases.
  p.Perform(TControlMessage::MouseMove({ssLeft}, 60, 6));
  p.Perform(TControlMessage::MouseUp(mbLeft, {}, 7, 8));
  p.Perform(TControlMessage::MouseDown(mbLeft, {}, 5, 6));
  p.Perform(TControlMessage::MouseUp(mbLeft, {}, 70, 8));  // released outside: no click
  p.Perform(TControlMessage::MouseDown(mbRight, {}, 1, 1));
  p.Perform(TControlMessage::MouseUp(mbRight, {}, 1, 1));  // right button: no click
  p.Perform(TControlMessage::MouseDown(mbLeft, {ssDouble}, 2, 2));
  // A press reports its own button in the shift state even though the message doesn't name it:
  // {ssShift} arrives as ssShift with ssLeft. The release of that button reports 0. The expected
  // numbers are computed from the sets, so the test doesn't depend on the bit layout.
  const std::string shiftLeft = std::to_string(TShiftState{ssShift, ssLeft}.Bits());
  const std::string left = std::to_string(TShiftState{ssLeft}.Bits());
  const std::string right = std::to_string(TShiftState{ssRight}.Bits());
  const std::string dbl = std::to_string(TShiftState{ssDouble, ssLeft}.Bits());
  // On a release inside, "click" comes before "up". A press marked ssDouble gives "dblclick"
  // before its "down".
  EXPECT_EQ(p.Log, (std::vector<std::string>{"down 0 " + shiftLeft + " 5,6", "move 60,6", "click", "up 0 0 7,8",
                                             "down 0 " + left + " 5,6", "up 0 0 70,8", "down 1 " + right + " 1,1",
                                             "up 1 0 1,1", "dblclick", "down 0 " + dbl + " 2,2"}));
  p.Log.clear();
  p.SetEnabled(false);
  p.Perform(TControlMessage::MouseDown(mbLeft, {}, 5, 6));
  // A disabled control drops wheel messages as well as presses.
  p.Perform(TControlMessage::MouseWheel({}, 120, 5, 6));
  EXPECT_TRUE(p.Log.empty());
}

TEST(Control, WheelGoesToWheelEventThenUpOrDown) {
  TProbe p;
  std::vector<std::string> log;
  p.OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool&) { log.push_back("up"); };
  p.OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { log.push_back("down"); };
  // With no OnMouseWheel set, the sign of the delta picks the event: 120 goes to up, -120 to down.
  p.Perform(TControlMessage::MouseWheel({}, 120, 1, 1));
  p.Perform(TControlMessage::MouseWheel({}, -120, 1, 1));
  p.OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool& h) {
    log.push_back("wheel " + std::to_string(d));
    // Marking the wheel event as handled stops the message there, so no second "down" is logged.
    h = true;
  };
  p.Perform(TControlMessage::MouseWheel({}, -120, 1, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "wheel -120"}));
}

TEST(Control, BoundsResizeAndCanResizeVeto) {
  TProbe p;
  p.Log.clear();
  p.SetBounds(10, 20, 30, 40);
  // The rectangle holds edges, not sizes: right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
  EXPECT_EQ(p.BoundsRect(), (TRect{10, 20, 40, 60}));
  EXPECT_EQ(p.Log, std::vector<std::string>{"resize"});
  p.SetLeft(11);  // a move is no resize
  EXPECT_EQ(p.Log.size(), 1u);
  // The handler can refuse a size through ok. 200 is above its limit of 100, so the width stays
  // 30.
  p.OnCanResize = [](TObject*, int& w, int&, bool& ok) { ok = w <= 100; };
  p.SetWidth(200);
  EXPECT_EQ(p.Width(), 30);
  // The handler can also change the size it is offered: 200 goes in and 77 is applied.
  p.OnCanResize = [](TObject*, int& w, int&, bool&) { w = 77; };
  p.SetWidth(200);
  EXPECT_EQ(p.Width(), 77);
  p.SetBounds(0, 0, -5, -5);
  // The handler above would force the width back to 77, so it has to go before the negative size
  // can be seen to count as 0.
  p.OnCanResize = nullptr;
  p.SetBounds(0, 0, -5, -5);
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Height(), 0);
}

TEST(Control, AlignedChildrenShareTheClientArea) {
  TCustomControl parent;
  parent.SetBounds(0, 0, 200, 100);
  TPanel top(&parent), bottom(&parent), left(&parent), client(&parent);
  for (TControl* c : std::vector<TControl*>{&top, &bottom, &left, &client}) c->SetParent(&parent);
  // Before a control is aligned, its own height or width says how thick its strip will be; the
  // alignment then sets the other dimension from the parent.
  top.SetHeight(33);
  top.SetAlign(alTop);
  bottom.SetHeight(10);
  bottom.SetAlign(alBottom);
  left.SetWidth(20);
  left.SetAlign(alLeft);
  client.SetAlign(alClient);
  EXPECT_EQ(top.BoundsRect(), (TRect{0, 0, 200, 33}));
  EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 90, 200, 100}));
  // Top and bottom take the full width first, so the left strip only gets the height between them,
  // 33 to 90. The client panel gets what is left over.
  EXPECT_EQ(left.BoundsRect(), (TRect{0, 33, 20, 90}));
  EXPECT_EQ(client.BoundsRect(), (TRect{20, 33, 200, 90}));
  // Resizing the parent lays the children out again: the bottom strip keeps its height of 10 and
  // moves to 190, and the client area grows to meet it.
  parent.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(client.BoundsRect(), (TRect{20, 33, 300, 190}));
  // A hidden control gives up its strip, so the client panel now starts at 0 instead of 33.
  top.SetVisible(false);
  EXPECT_EQ(client.BoundsRect(), (TRect{20, 0, 300, 190}));
  EXPECT_EQ(parent.ControlAtPos(TPoint{100, 100}), &client);
  EXPECT_EQ(parent.ControlAtPos(TPoint{5, 195}), &bottom);
  // A panel's bevel narrows what its aligned children get.
  TPanel inner(&parent);
  inner.SetParent(&client);
  inner.SetAlign(alClient);
  EXPECT_EQ(inner.BoundsRect(), (TRect{1, 1, client.Width() - 1, client.Height() - 1}));
}

TEST(Control, ChildrenOutliveOrDieBeforeTheirParent) {
  auto child = std::make_unique<TProbe>();
  {
    TCustomControl parent;
    child->SetParent(&parent);
    EXPECT_EQ(parent.ControlCount(), 1);
  }
  // The parent died first, so it has cleared the child's pointer to it; otherwise the next
  // SetParent would work with a dangling parent.
  EXPECT_EQ(child->Parent(), nullptr);
  TCustomControl parent;
  child->SetParent(&parent);
  child.reset();
  EXPECT_EQ(parent.ControlCount(), 0);
  // An index past the end gives nullptr rather than an error.
  EXPECT_EQ(parent.Controls(0), nullptr);
}

TEST(Control, ParentFontFollowsUntilTheControlSetsItsOwn) {
  TCustomControl parent;
  TProbe child;
  TFont f;
  f.SetName("Courier New");
  parent.SetFont(&f);
  // A child added after the parent's font was set takes that font over at once, and later changes
  // follow too.
  child.SetParent(&parent);
  EXPECT_EQ(child.Font()->Name(), "Courier New");
  f.SetName("Arial");
  parent.SetFont(&f);
  EXPECT_EQ(child.Font()->Name(), "Arial");
  f.SetName("Times New Roman");
  // Setting a font on the child ends the following. The font is copied: f is renamed to Tahoma
  // below, yet the child keeps Times New Roman.
  child.SetFont(&f);
  EXPECT_FALSE(child.ParentFont());
  f.SetName("Tahoma");
  parent.SetFont(&f);
  EXPECT_EQ(child.Font()->Name(), "Times New Roman");
}

TEST(Control, LoadingEndsWithLoaded) {
  struct TLoad : TCustomControl {
    int Count = 0;
    void Loaded() override { ++Count; }
  } c;
  c.SetLoading(true);
  EXPECT_TRUE(c.ComponentState().Contains(csLoading));
  c.SetLoading(false);
  // The second call finds loading already over, so Loaded isn't called again. It runs on the
  // change from loading to not loading.
  c.SetLoading(false);
  EXPECT_EQ(c.Count, 1);
  c.SetDesigning(true);
  EXPECT_TRUE(c.ComponentState().Contains(csDesigning));
}

TEST(Control, InvalidatePaintsOnceOnProcessMessagesIntoASurfaceOfTheControlsSize) {
  TProbe p;
  p.SetColor(clBlue);
  p.SetBounds(0, 0, 8, 6);
  Application()->ProcessMessages();
  // Setting the colour and bounds may have asked for paints already, so the later counts are
  // measured from here.
  const int paints = p.Paints;
  EXPECT_GE(paints, 1);
  // Invalidate only marks the control. Two calls before the queue runs lead to one paint.
  p.Invalidate();
  p.Invalidate();
  EXPECT_TRUE(p.NeedsPaint());
  EXPECT_EQ(p.Paints, paints);
  Application()->ProcessMessages();
  EXPECT_EQ(p.Paints, paints + 1);
  EXPECT_EQ(p.Surface().Width(), 8);
  EXPECT_EQ(p.Surface().Height(), 6);
  EXPECT_EQ(p.Surface().ScanLine(0)[0], clBlue);  // erased with the control's colour
  EXPECT_EQ(p.Surface().ScanLine(2)[2], clRed);
  // Repaint doesn't wait for the queue: the count has risen by the next line. For a hidden control
  // it does nothing.
  p.Repaint();
  EXPECT_EQ(p.Paints, paints + 2);
  p.SetVisible(false);
  p.Repaint();
  EXPECT_EQ(p.Paints, paints + 2);
}

TEST(Application, QueueDeliversInOrderAndForgetsDestroyedControls) {
  auto a = std::make_unique<TProbe>();
  TProbe b;
  a->SetBounds(0, 0, 10, 10);
  b.SetBounds(0, 0, 10, 10);
  a->Log.clear();
  b.Log.clear();
  std::vector<std::string> calls;
  Application()->PostMessage(a.get(), TControlMessage::MouseDown(mbLeft, {}, 1, 1));
  // A call message has no target control; it runs its function when its turn comes.
  Application()->PostMessage(nullptr, TControlMessage::CallMsg([&] { calls.push_back("call"); }));
  Application()->PostMessage(&b, TControlMessage::MouseUp(mbRight, {}, 2, 2));
  Application()->PostMessage(a.get(), TControlMessage::MouseUp(mbLeft, {}, 1, 1));
  EXPECT_TRUE(Application()->InputPending());
  // HandleMessage takes one message, here the press for a. Of the three still waiting, the release
  // for a vanishes with the control, which leaves the call and the release for b.
  EXPECT_TRUE(Application()->HandleMessage());
  a.reset();  // its waiting message goes with it
  Application()->ProcessMessages();
  EXPECT_FALSE(Application()->InputPending());
  EXPECT_FALSE(Application()->HandleMessage());
  EXPECT_EQ(calls, std::vector<std::string>{"call"});
  EXPECT_EQ(b.Log, std::vector<std::string>{"up 1 0 2,2"});
}

TEST(Application, MessageSourceFeedsAModalLoopUntilTheHostTerminates) {
  TProbe p;
  p.SetBounds(0, 0, 10, 10);
  p.Log.clear();
  int fed = 0;
  Application()->SetMessageSource([&](TControl*& target, TControlMessage& msg) {
    // Returning false means there is nothing to deliver now; without it ProcessMessages would be
    // fed without end.
    if (fed == 3) return false;
    target = &p;
    msg = TControlMessage::MouseMove({}, fed, fed);
    ++fed;
    return true;
  });
  int rounds = 0;
  // The expected count of 2 shows that InputPending is still true after the first round and turns
  // false once Terminate is called. The limit of 10 keeps a failing run from looping forever.
  while (Application()->InputPending() && rounds < 10) {
    Application()->ProcessMessages();
    if (++rounds == 2) Application()->Terminate();
  }
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(p.Log, (std::vector<std::string>{"move 0,0", "move 1,1", "move 2,2"}));
  // The source captures locals of this test, so it has to be removed before they go out of scope.
  // The terminated state is cleared for the tests that follow.
  Application()->SetMessageSource(nullptr);
  Application()->ClearTerminated();
  EXPECT_FALSE(Application()->InputPending());
}

TEST(ScreenCursors, StandardRegisteredAndUnknownNumbers) {
  TScreenCursors* sc = ScreenCursors();
  EXPECT_EQ(sc->Cursors(crHandPoint)->Name, "crHandPoint");
  EXPECT_EQ(sc->Cursors(crSizeAll)->Name, "crSizeAll");
  // A number that was never registered gives the default cursor, not a null pointer.
  EXPECT_EQ(sc->Cursors(4711)->Name, "crDefault");
  TBitmap img;
  img.SetSize(16, 16);
  sc->SetCursors(1000, MakeCursor("CURGEOZOOM", TPoint{7, 7}, &img));
  EXPECT_EQ(sc->Cursors(1000)->Name, "CURGEOZOOM");
  EXPECT_EQ(sc->Cursors(1000)->Image->Width(), 16);
  sc->SetCursors(crArrow, MakeCursor("host arrow"));
  EXPECT_EQ(sc->Cursors(crArrow)->Name, "host arrow");
  // Passing nullptr undoes a registration. A standard number gets its built-in cursor back, while
  // 1000, which had none, falls back to the default.
  sc->SetCursors(crArrow, nullptr);
  sc->SetCursors(1000, nullptr);
  EXPECT_EQ(sc->Cursors(crArrow)->Name, "crArrow");
  EXPECT_EQ(sc->Cursors(1000)->Name, "crDefault");
  sc->SetCursor(crHourGlass);
  EXPECT_EQ(sc->Cursor(), crHourGlass);
  sc->SetCursor(crDefault);
}

TEST(SpeedButton, GroupsAreExclusiveAndClicksComeFromPressAndRelease) {
  TPanel panel;
  TSpeedButton a(&panel), b(&panel), lone(&panel);
  for (TSpeedButton* s : {&a, &b, &lone}) s->SetParent(&panel);
  // A shared group index ties a and b together. lone never gets one, and that is why SetDown has
  // no effect on it at the end.
  a.SetGroupIndex(999);
  b.SetGroupIndex(999);
  std::vector<std::string> log;
  a.OnClick = [&](TObject*) { log.push_back("a"); };
  b.OnClick = [&](TObject*) { log.push_back("b"); };
  a.SetDown(true);
  EXPECT_TRUE(a.Down());
  b.Perform(TControlMessage::MouseDown(mbLeft, {}, 3, 3));
  b.Perform(TControlMessage::MouseUp(mbLeft, {}, 3, 3));
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  b.Perform(TControlMessage::MouseDown(mbLeft, {}, 3, 3));  // down stays down without AllowAllUp
  b.Perform(TControlMessage::MouseUp(mbLeft, {}, 3, 3));
  EXPECT_TRUE(b.Down());
  // Click called from code fires OnClick but leaves the group alone, so b remains the button that
  // is down.
  a.Click();  // only the event
  EXPECT_FALSE(a.Down());
  a.Perform(TControlMessage::MouseDown(mbLeft, {}, 3, 3));
  a.Perform(TControlMessage::MouseUp(mbLeft, {}, 30, 3));  // released outside
  EXPECT_EQ(log, (std::vector<std::string>{"b", "b", "a"}));
  // The setting applies to the whole group, so a reports it too. Pressing b while it is down now
  // releases it and leaves no button down.
  b.SetAllowAllUp(true);
  EXPECT_TRUE(a.AllowAllUp());
  b.Perform(TControlMessage::MouseDown(mbLeft, {}, 3, 3));
  b.Perform(TControlMessage::MouseUp(mbLeft, {}, 3, 3));
  EXPECT_FALSE(b.Down());
  lone.SetDown(true);
  EXPECT_FALSE(lone.Down());
}

TEST(ComboBox, CodeSelectionIsSilentUserSelectionFiresClickThenSelectOrChange) {
  TComboBox cb;
  cb.SetStyle(csDropDownList);
  cb.Items()->Add("alpha");
  cb.Items()->Add("beta");
  std::vector<std::string> log;
  cb.OnClick = [&](TObject*) { log.push_back("click"); };
  cb.OnChange = [&](TObject*) { log.push_back("change"); };
  cb.SetItemIndex(1);
  EXPECT_EQ(cb.Text(), "beta");
  EXPECT_TRUE(log.empty());
  // Select stands for a choice made by the user. OnClick fires first, then OnSelect if it is set,
  // otherwise OnChange.
  cb.Perform(TControlMessage::Select(0));
  EXPECT_EQ(cb.ItemIndex(), 0);
  EXPECT_EQ(cb.Text(), "alpha");
  cb.OnSelect = [&](TObject*) { log.push_back("select"); };
  cb.Perform(TControlMessage::Select(1));
  cb.Perform(TControlMessage::Select(2));  // no such item
  cb.Perform(TControlMessage::Select(-1));
  EXPECT_EQ(log, (std::vector<std::string>{"click", "change", "click", "select"}));
  // An index past the last item clears the selection and the text, where the same index in a
  // Select message is ignored.
  cb.SetItemIndex(5);
  EXPECT_EQ(cb.ItemIndex(), -1);
  EXPECT_EQ(cb.Text(), "");
  // Setting the text looks for a matching item and selects it: "beta" is at index 1.
  cb.SetText("beta");
  EXPECT_EQ(cb.ItemIndex(), 1);
  // Deleting the selected item leaves nothing selected, rather than moving on to a neighbour.
  cb.Items()->Delete(1);
  EXPECT_EQ(cb.ItemIndex(), -1);
  cb.Clear();
  EXPECT_EQ(cb.Items()->Count(), 0);
}

// A command bar as the atlas builds it, for a person to look at: test-output/controls.png.
TEST(StdCtrls, CommandBarPaintsIntoOnePicture) {
  TCustomControl host;
  host.SetBounds(0, 0, 400, 80);
  host.SetColor(clWhite);
  TPanel panel(&host);
  panel.SetParent(&host);
  panel.SetHeight(33);
  panel.SetAlign(alTop);
  TSpeedButton pointer(&host), zoom(&host);
  pointer.SetParent(&panel);
  zoom.SetParent(&panel);
  pointer.SetBounds(3, 3, 26, 26);
  zoom.SetBounds(32, 3, 26, 26);
  TBitmap glyph;
  glyph.SetSize(32, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect{0, 0, 32, 16});
  glyph.Canvas()->Pen()->SetColor(clNavy);
  glyph.Canvas()->Brush()->SetColor(clYellow);
  glyph.Canvas()->Ellipse(2, 2, 14, 14);
  glyph.Canvas()->Ellipse(18, 2, 30, 14);
  for (TSpeedButton* s : {&pointer, &zoom}) {
    s->SetFlat(true);
    s->SetGroupIndex(999);
    // The 32 x 16 picture holds two glyphs side by side, each 16 wide.
    s->SetNumGlyphs(2);
    s->SetGlyph(&glyph);
  }
  pointer.SetDown(true);
  TComboBox selector(&host);
  selector.SetParent(&panel);
  selector.SetBounds(68, 5, 300, 21);
  selector.Items()->Add("Map of the Alps");
  selector.SetItemIndex(0);
  TPanel body(&host);
  body.SetParent(&host);
  body.SetAlign(alClient);
  body.SetCaption("client area");
  TBitmap shot;
  shot.SetSize(host.Width(), host.Height());
  host.PaintTo(shot.Canvas(), 0, 0);
  // The sunk pointer button's shadow line and the panel's highlight line.
  EXPECT_EQ(shot.ScanLine(3)[10], ColorToRGB(clBtnShadow));
  EXPECT_EQ(shot.ScanLine(0)[200], ColorToRGB(clBtnHighlight));
  // The button is 26 wide and a glyph 16, so the margin is 5 and the glyph starts at 3 + 5 = 8.
  // Pixel 17 is then glyph pixel 9, well inside the yellow ellipse.
  EXPECT_EQ(shot.ScanLine(17)[17], clYellow);  // glyph centred in the pointer button
  EXPECT_EQ(body.BoundsRect(), (TRect{0, 33, 400, 80}));
  TPngImage png;
  png.Assign(&shot);
  png.SaveToFile((ControlsOutputFolder() / "controls.png").string());
}
