/*
 * Queues messages and repaint requests for controls and delivers them: HandleMessage takes one
 * message from the source or else from the queue, and ProcessMessages repeats this before it
 * updates the invalidated controls. One mutex guards the queue, the paint list, the source and the
 * terminated flag; it is released before a source, control or callback runs, so that these can
 * post or invalidate in turn. Both containers hold bare pointers, so a control has to be withdrawn
 * through Forget before it dies.
 */
#include "qel/platform/controls/application.h"

#include <algorithm>
#include <utility>

namespace qel {

TControlMessage TControlMessage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControlMessage m;
  m.Kind = mkMouseDown;
  m.Button = Button;
  // The pressed button is held while its press is delivered.
  Shift.Include(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  m.Shift = Shift;
  m.X = X;
  m.Y = Y;
  return m;
}

TControlMessage TControlMessage::MouseMove(TShiftState Shift, int X, int Y) {
  TControlMessage m;
  m.Kind = mkMouseMove;
  m.Shift = Shift;
  m.X = X;
  m.Y = Y;
  return m;
}

TControlMessage TControlMessage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControlMessage m;
  m.Kind = mkMouseUp;
  m.Button = Button;
  // ... and no longer held when its release is.
  Shift.Exclude(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  m.Shift = Shift;
  m.X = X;
  m.Y = Y;
  return m;
}

TControlMessage TControlMessage::MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) {
  TControlMessage m;
  m.Kind = mkMouseWheel;
  m.Shift = Shift;
  m.WheelDelta = WheelDelta;
  m.X = X;
  m.Y = Y;
  return m;
}

TControlMessage TControlMessage::Click() {
  TControlMessage m;
  m.Kind = mkClick;
  return m;
}

TControlMessage TControlMessage::DblClick() {
  TControlMessage m;
  m.Kind = mkDblClick;
  return m;
}

TControlMessage TControlMessage::Select(int Index) {
  TControlMessage m;
  m.Kind = mkSelect;
  m.Index = Index;
  return m;
}

TControlMessage TControlMessage::CallMsg(std::function<void()> Call) {
  TControlMessage m;
  m.Kind = mkCall;
  m.Call = std::move(Call);
  return m;
}

void TApplication::PostMessage(TControl* Target, TControlMessage Msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FQueue.push_back(TQueued{Target, std::move(Msg)});
}

bool TApplication::HandleMessage() {
  TControl* target = nullptr;
  TControlMessage msg;
  TMessageSource source;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Works on a copy, so the source runs without the lock and may itself call PostMessage or
    // SetMessageSource.
    source = FSource;
  }
  bool found = source && source(target, msg);
  if (!found) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FQueue.empty()) return false;
    target = FQueue.front().Target;
    msg = std::move(FQueue.front().Msg);
    FQueue.pop_front();
  }
  // A call message with a target goes through Perform, which runs the callback itself. A message
  // of another kind without a target is dropped, but still counts as handled.
  if (target != nullptr)
    target->Perform(msg);
  else if (msg.Kind == mkCall && msg.Call)
    msg.Call();
  return true;
}

void TApplication::ProcessMessages() {
  while (HandleMessage()) {
  }
  // Takes out one control per round: a paint handler may invalidate others, which join the end and
  // are painted in this same loop. Messages posted while painting wait for the next call.
  for (;;) {
    TControl* c;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FToPaint.empty()) break;
      c = FToPaint.front();
      FToPaint.erase(FToPaint.begin());
    }
    c->Update();
  }
}

void TApplication::SetMessageSource(TMessageSource Source) {
  std::lock_guard<std::mutex> lock(FLock);
  FSource = std::move(Source);
}

bool TApplication::InputPending() const {
  std::lock_guard<std::mutex> lock(FLock);
  return !FTerminated && (!FQueue.empty() || static_cast<bool>(FSource));
}

bool TApplication::Terminated() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FTerminated;
}

// Sets the flag and leaves the queue alone: HandleMessage does not look at it and still delivers
// what waits.
void TApplication::Terminate() {
  std::lock_guard<std::mutex> lock(FLock);
  FTerminated = true;
}

void TApplication::ClearTerminated() {
  std::lock_guard<std::mutex> lock(FLock);
  FTerminated = false;
}

void TApplication::Invalidated(TControl* Control) {
  std::lock_guard<std::mutex> lock(FLock);
  if (std::find(FToPaint.begin(), FToPaint.end(), Control) == FToPaint.end()) FToPaint.push_back(Control);
}

void TApplication::Forget(TControl* Control) {
  std::lock_guard<std::mutex> lock(FLock);
  std::erase(FToPaint, Control);
  // Pending messages go too, or HandleMessage would call Perform on a dead control.
  std::erase_if(FQueue, [Control](const TQueued& q) { return q.Target == Control; });
}

TApplication* Application() {
  // Never destroyed: controls that outlive static destruction still unregister here.
  static TApplication* app = new TApplication;
  return app;
}

}  // namespace qel
