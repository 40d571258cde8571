/*
 * Checks how coroutines started by a behaviour wait, resume and stop. Each Runner routine notes a
 * word and the current frame number in its own log, so a test can tell both the order of the steps
 * and the exact frame of each. Frames() steps the engine by 1/60 s a frame, which turns waits in
 * seconds into frame counts that can be worked out by hand. The last test leaves the engine out
 * and exercises the allocator behind the routines' frames directly.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Routines log the frame on which each of their steps runs.
class Runner : public Behaviour {
 public:
  std::vector<std::string> log;
  bool flag = false;
  // Gives entries such as "end@7": the step and the frame it ran on.
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }

  Coroutine Seconds(float s) {
    Note("begin");
    co_await WaitForSeconds(s);
    Note("end");
  }
  Coroutine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
    Note("real");
  }
  // Not the fixture's Frames(), which drives the engine: this is a routine that waits n frames
  // from the inside.
  Coroutine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    Note("frames");
  }
  Coroutine EndOfFrame() {
    co_await WaitForEndOfFrame();
    Note("eof");
  }
  Coroutine Until() {
    co_await WaitUntil([this] { return flag; });
    Note("until");
  }
  Coroutine While() {
    // The negated flag makes this wait end on the same condition as Until(), so both resume in the
    // same frame.
    co_await WaitWhile([this] { return !flag; });
    Note("while");
  }
  Coroutine Inner() {
    co_await WaitForSeconds(0.1f);
    Note("inner");
  }
  Coroutine Outer() {
    // Inner runs at once to its own wait and gives back a handle; waiting on that handle resumes
    // this routine after Inner has ended.
    RoutineHandle inner = StartCoroutine(Inner());
    co_await inner;
    Note("outer");
  }
  Coroutine Forever() {
    for (;;) {
      Note("tick");
      co_await NextFrame();
    }
  }
};

class RoutineTest : public testing_support::EngineTest {
 protected:
  Runner* MakeRunner(const char* name = "Runner") { return GameObject::Create(name)->AddComponent<Runner>(); }
};

TEST_F(RoutineTest, RunsSynchronouslyToFirstWaitThenResumesAfterGameSeconds) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Seconds(0.11f));
  // Frame 0: the first step ran inside StartCoroutine, before any frame.
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin@0"}));
  Frames(6);  // 0.1 s
  EXPECT_EQ(r->log.size(), 1u);
  Frames(1);  // 0.117 s
  ASSERT_EQ(r->log.size(), 2u);
  EXPECT_EQ(r->log[1], "end@7");
}

TEST_F(RoutineTest, ZeroSecondWaitStillYieldsOneFrame) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Seconds(0));
  EXPECT_EQ(r->log.size(), 1u);
  Frames(1);
  EXPECT_EQ(r->log.size(), 2u);
}

TEST_F(RoutineTest, GameSecondsFollowTimeScaleRealSecondsDoNot) {
  Runner* r = MakeRunner();
  // Game time stands still at scale 0, but frames and real time go on. The real wait of 0.11 s
  // ends on frame 7 (7/60 = 0.117), while the game wait has not advanced at all.
  Time::SetTimeScale(0);
  r->StartCoroutine(r->Seconds(0.11f));
  r->StartCoroutine(r->Realtime(0.11f));
  Frames(10);
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin@0", "real@7"}));
  Time::SetTimeScale(1);
  Frames(10);
  // The game wait only starts to count after frame 10 and needs 7 frames: 10 + 7 = 17.
  EXPECT_EQ(r->log.back(), "end@17");
}

TEST_F(RoutineTest, FrameEndOfFrameAndPredicateWaits) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Frames(3));
  r->StartCoroutine(r->EndOfFrame());
  r->StartCoroutine(r->Until());
  r->StartCoroutine(r->While());
  Frames(1);
  // Only the end-of-frame wait is over after one frame; the flag is still false and the
  // three-frame wait has two to go.
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof@1"}));
  Frames(2);
  EXPECT_EQ(r->log.back(), "frames@3");
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof@1", "frames@3", "until@4", "while@4"}));
}

// Routines resume in the order of their table's slots; a run hands them out afresh, whatever order the
// run before ended its routines in.
TEST_F(RoutineTest, ANewRunResumesItsRoutinesInTheOrderTheyStarted) {
  Runner* old = MakeRunner("Old");
  // Fills three slots, so that the order in which they are freed could show in the next run.
  for (int i = 0; i < 3; ++i) old->StartCoroutine(old->Forever());
  Engine::Shutdown();  // ends them all, lowest slot first
  Engine::Init({});
  SceneManager::CreateScene("Again");
  Runner* r = MakeRunner();
  // If freed slots carried over and the last one freed were reused first, this routine would get a
  // higher slot than the next, and "while" would come before "until".
  r->StartCoroutine(r->Until());
  r->StartCoroutine(r->While());
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"until@1", "while@1"}));
}

TEST_F(RoutineTest, WaitingOnAnotherRoutine) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Outer());
  Frames(10);
  ASSERT_EQ(r->log.size(), 2u);
  // 0.1 s is exactly six frames of 1/60 s, where rounding may decide between one frame and the
  // next, so only the names and their order are compared.
  EXPECT_EQ(r->log[0].substr(0, 6), "inner@");
  EXPECT_EQ(r->log[1].substr(0, 6), "outer@");
}

TEST_F(RoutineTest, StoppedByHandleByStopAllAndWithItsObject) {
  Runner* a = MakeRunner("A");
  Runner* b = MakeRunner("B");
  Runner* c = MakeRunner("C");
  Runner* d = MakeRunner("D");
  RoutineHandle ha = a->StartCoroutine(a->Forever());
  b->StartCoroutine(b->Forever());
  c->StartCoroutine(c->Forever());
  d->StartCoroutine(d->Forever());
  EXPECT_TRUE(ha.isRunning());

  // Four ways to stop a routine: by its handle, all of a behaviour's at once, by deactivating the
  // object and by destroying it.
  a->StopCoroutine(ha);
  b->StopAllCoroutines();
  c->gameObject()->SetActive(false);
  Object::Destroy(d->gameObject());
  Frames(3);
  EXPECT_FALSE(ha.isRunning());
  // One entry each, the tick made inside StartCoroutine. D is left out because its object is
  // destroyed and the pointer must not be used.
  for (Runner* r : {a, b, c}) EXPECT_EQ(r->log.size(), 1u) << r->name();

  // Reactivation does not bring a stopped routine back.
  c->gameObject()->SetActive(true);
  Frames(2);
  EXPECT_EQ(c->log.size(), 1u);
}

TEST_F(RoutineTest, DisablingTheBehaviourKeepsItsRoutinesRunning) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Forever());
  r->SetEnabled(false);
  Frames(2);
  // One tick at the start and one in each of the two frames. Disabling the behaviour, unlike
  // deactivating its object, stops nothing.
  EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
  Runner* r = MakeRunner();
  r->gameObject()->SetActive(false);
  RoutineHandle h = r->StartCoroutine(r->Forever());
  Frames(2);
  EXPECT_FALSE(h.isRunning());
  // Not even the part before the first wait has run.
  EXPECT_TRUE(r->log.empty());
}

// Frames of one size are handed out from shared slabs once the free list runs dry: every live frame
// must still be its own, suitably aligned block, and a freed frame is the next one reused.
TEST(RoutineFramePool, LiveFramesAreDistinctAlignedAndReused) {
  // The last size lies above the 4096 bytes up to which reuse is checked below; it still has to
  // give aligned, separate blocks.
  for (std::size_t size : {std::size_t{40}, std::size_t{200}, std::size_t{3000}, std::size_t{5000}}) {
    SCOPED_TRACE(size);
    std::vector<void*> frames;
    for (int i = 0; i < 100; ++i) {
      void* f = detail::AllocateRoutineFrame(size);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(f) % alignof(std::max_align_t), 0u);
      std::memset(f, i, size);  // would corrupt a neighbour (or the free list) if blocks overlapped
      frames.push_back(f);
    }
    // Read back only after all 100 blocks are filled, so a block overwritten by a later one shows
    // up as a wrong last byte.
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(static_cast<unsigned char*>(frames[i])[size - 1], static_cast<unsigned char>(i));
    // A block from the middle is freed, so getting it back means that the most recently freed one
    // is handed out first.
    detail::FreeRoutineFrame(frames[42], size);
    void* again = detail::AllocateRoutineFrame(size);
    if (size <= 4096) {
      EXPECT_EQ(again, frames[42]);
    }
    // For the largest size the new block may be a different one. Storing it keeps the list exact,
    // so the loop below frees every block once and the old pointer is not freed twice.
    frames[42] = again;
    for (void* f : frames) detail::FreeRoutineFrame(f, size);
  }
}

}  // namespace
