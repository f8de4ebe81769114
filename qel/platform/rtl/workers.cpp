// The process-wide pool of worker threads.
//
// A call posts its job with one ticket per pool thread it may use. A pool thread takes a ticket,
// then claims the job's indices one at a time (an atomic counter) until none is left, and takes
// the next ticket. Everything else about a job (tickets, threads inside, tasks ended, the first
// exception) is guarded by the pool's one lock, under which the pool threads also notify the
// caller; so once the caller has seen, under that lock, that no pool thread is inside its job and
// has withdrawn the tickets left, no pool thread touches the job again.
#include "qel/platform/rtl/workers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "qel/platform/rtl/forklock.h"
#include "qel/platform/rtl/internal/forkhandlers.h"

namespace qel {

namespace {

using TTask = std::function<void(size_t, size_t)>;

int CountOf(const cpu_set_t& Set) { return CPU_COUNT(&Set); }

// The processors of the process as a whole: those of its main thread (whose id is the process
// id), so that the pool does not depend on the thread that happened to start it.
bool ProcessMask(cpu_set_t& Set) { return sched_getaffinity(getpid(), sizeof Set, &Set) == 0 && CountOf(Set) > 0; }

struct TJob {
  TJob(const TTask& ATask, size_t ACount) : Task(ATask), Count(ACount) {}

  const TTask& Task;
  const size_t Count;
  // The next index to hand out; Count or more when none is left, also after a stop.
  std::atomic<size_t> Next{0};
  // Guarded by the pool's lock:
  size_t Tickets = 0;  // pool threads that may still join
  size_t Joined = 0;   // pool threads that joined (their worker numbers)
  size_t Running = 0;  // pool threads inside
  size_t Ended = 0;    // tasks ended on pool threads
  std::exception_ptr Error;
  std::condition_variable Changed;  // the caller sleeps here

  size_t Claim() {
    if (Next.load(std::memory_order_relaxed) >= Count) return Count;
    const size_t i = Next.fetch_add(1, std::memory_order_relaxed);
    return i < Count ? i : Count;
  }
  void Stop() { Next.store(Count, std::memory_order_relaxed); }
  // Nothing left to hand out and no pool thread inside (under the lock).
  bool Idle() const { return Running == 0 && Next.load(std::memory_order_relaxed) >= Count; }
};

thread_local bool tOnPoolThread = false;

class TPool {
 public:
  explicit TPool(size_t Threads) {
    cpu_set_t mask;
    const bool pin = ProcessMask(mask);
    for (size_t t = 0; t < Threads; ++t) {
      try {
        FThreads.emplace_back([this, pin, mask] {
          // A new thread inherits the affinity of the thread that started the pool.
          if (pin) sched_setaffinity(0, sizeof mask, &mask);
          tOnPoolThread = true;
          Serve();
        });
      } catch (const std::system_error&) {
        break;  // fewer threads than processors: the ones started serve every job
      }
    }
  }

  size_t Size() const { return FThreads.size(); }

  void Post(TJob& Job, size_t Workers) {
    const size_t tickets = std::min(Workers, FThreads.size());
    {
      std::lock_guard<std::mutex> lock(Lock);
      Job.Tickets = tickets;
      FQueue.push_back(&Job);
    }
    for (size_t t = 0; t < tickets; ++t) FWork.notify_one();
  }

  // Takes back the tickets no pool thread took and waits until none is inside the job.
  void Withdraw(TJob& Job) {
    Job.Stop();
    std::unique_lock<std::mutex> lock(Lock);
    if (Job.Tickets > 0) {
      FQueue.erase(std::find(FQueue.begin(), FQueue.end(), &Job));
      Job.Tickets = 0;
    }
    Job.Changed.wait(lock, [&Job] { return Job.Running == 0; });
  }

  // Lets the threads finish the jobs queued and joins them.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(Lock);
      FQuit = true;
    }
    FWork.notify_all();
    for (std::thread& t : FThreads) t.join();
  }

  std::mutex Lock;

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
      FWork.wait(lock, [this] { return FQuit || !FQueue.empty(); });
      if (FQueue.empty()) return;
      TJob& job = *FQueue.front();
      if (--job.Tickets == 0) FQueue.pop_front();
      const size_t worker = ++job.Joined;
      ++job.Running;
      lock.unlock();
      for (size_t i = job.Claim(); i < job.Count; i = job.Claim()) {
        std::exception_ptr error;
        try {
          job.Task(i, worker);
        } catch (...) {
          error = std::current_exception();
        }
        lock.lock();
        ++job.Ended;
        if (error && !job.Error) {
          job.Error = error;
          job.Stop();
        }
        job.Changed.notify_all();
        lock.unlock();
      }
      lock.lock();
      --job.Running;
      job.Changed.notify_all();
    }
  }

  std::condition_variable FWork;
  std::deque<TJob*> FQueue;  // jobs with tickets left, oldest first
  std::vector<std::thread> FThreads;
  bool FQuit = false;
};

// The pool: made on first use, shut down at exit; a forked child starts a pool of its own, as the
// parent's threads do not exist there (the parent's pool is kept, unused, in gAbandoned). Its lock
// is held across fork(), the handlers installed at load.
constinit std::mutex gPoolLock;
constinit TPool* gPool = nullptr;
constinit TPool* gAbandoned = nullptr;
constinit bool gPoolClosed = false;

void AbandonPool() {
  if (gPool != nullptr) gAbandoned = gPool;
  gPool = nullptr;
}

TPool* ThePool() {
  std::lock_guard<std::mutex> lock(gPoolLock);
  if (gPool == nullptr && !gPoolClosed) {
    cpu_set_t mask;
    gPool = new TPool(static_cast<size_t>(ProcessMask(mask) ? CountOf(mask) : ProcessorCount()));
  }
  return gPool;
}

struct TPoolOwner {
  constexpr TPoolOwner() = default;
  ~TPoolOwner() {
    TPool* pool;
    {
      std::lock_guard<std::mutex> lock(gPoolLock);
      pool = gPool;
      gPool = nullptr;
      gPoolClosed = true;
    }
    // An exit from inside a task leaves the threads as they are.
    if (pool == nullptr || tOnPoolThread) return;
    pool->Shutdown();
    delete pool;
  }
};
constinit TPoolOwner gPoolOwner;

}  // namespace

void rtl_internal::HoldWorkerPoolAcrossFork() { HoldAcrossFork<gPoolLock, AbandonPool>(); }

int ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CountOf(set) > 0) return CountOf(set);
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

void RunOnWorkers(size_t Workers, size_t Count, bool CallerWorks, const TTask& Task,
                  const std::function<bool()>& Pass) {
  if (Count == 0) return;
  TPool* pool = Workers > 0 && !tOnPoolThread ? ThePool() : nullptr;
  if (pool == nullptr || pool->Size() == 0) {
    for (size_t i = 0; i < Count; ++i) {
      Task(i, 0);
      if (!Pass()) break;
    }
    return;
  }
  TJob job(Task, Count);
  pool->Post(job, Workers);
  // The one way out: nothing handed out any more, no pool thread inside.
  struct TJoin {
    TPool& Pool;
    TJob& Job;
    ~TJoin() { Pool.Withdraw(Job); }
  } join{*pool, job};
  size_t seen = 0;
  for (;;) {
    bool done = false;
    if (const size_t i = CallerWorks ? job.Claim() : Count; i < Count) {
      Task(i, 0);
    } else {
      std::unique_lock<std::mutex> lock(pool->Lock);
      job.Changed.wait(lock, [&] { return job.Ended != seen || job.Error || job.Idle(); });
      seen = job.Ended;
      if (job.Error) break;
      done = job.Idle();
    }
    if (!Pass() || done) break;
  }
  pool->Withdraw(job);
  // No pool thread writes Error any more.
  if (job.Error) std::rethrow_exception(job.Error);
}

}  // namespace qel
