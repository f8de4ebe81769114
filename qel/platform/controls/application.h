// The application's message queue. A host (or a test) posts the input its window system
// delivers, or hands the application a source to pull it from; ProcessMessages delivers what
// is waiting to the controls and then paints the invalidated ones. Modal loops pump it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "qel/platform/controls/control.h"
#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

enum TControlMessageKind : uint8_t {
  mkMouseDown,
  mkMouseMove,
  mkMouseUp,
  mkMouseWheel,
  mkClick,
  mkDblClick,
  mkSelect,  // a list control's item chosen by the user (Index)
  mkCall     // runs Call on the host's thread
};

struct QELRTL_EXPORT TControlMessage {
  TControlMessageKind Kind = mkCall;
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  int X = 0;
  int Y = 0;
  int WheelDelta = 0;
  int Index = -1;
  std::function<void()> Call;

  static TControlMessage MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  static TControlMessage MouseMove(TShiftState Shift, int X, int Y);
  static TControlMessage MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  static TControlMessage MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y);
  static TControlMessage Click();
  static TControlMessage DblClick();
  static TControlMessage Select(int Index);
  static TControlMessage CallMsg(std::function<void()> Call);
};

// Where a host's input comes from: gives the next waiting message and its control and answers
// true, or answers false when nothing waits now. Called on the host's thread.
using TMessageSource = std::function<bool(TControl*& Target, TControlMessage& Msg)>;

class QELRTL_EXPORT TApplication : public TObject {
 public:
  // Queues a message for Target (nullptr for mkCall). Any thread may post.
  void PostMessage(TControl* Target, TControlMessage Msg);
  // Delivers every waiting message (the source's first, then the queue's, in order; messages
  // posted meanwhile included), then paints the controls that were invalidated.
  void ProcessMessages();
  // Delivers one waiting message; false when none waited.
  bool HandleMessage();

  void SetMessageSource(TMessageSource Source);
  // True while a message is queued or a source is set and the application runs: a modal loop
  // that pumps messages ends when this turns false.
  bool InputPending() const;
  bool Terminated() const;
  void Terminate();
  // Runs again after Terminate (a host that starts over; tests).
  void ClearTerminated();

 private:
  friend class TControl;
  void Invalidated(TControl* Control);
  void Forget(TControl* Control);

  struct TQueued {
    TControl* Target;
    TControlMessage Msg;
  };
  mutable std::mutex FLock;
  std::deque<TQueued> FQueue;
  std::vector<TControl*> FToPaint;
  TMessageSource FSource;
  bool FTerminated = false;
};

// The process's application object.
QELRTL_EXPORT TApplication* Application();

}  // namespace qel
