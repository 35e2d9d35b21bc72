/*
 * Checks that callbacks handed to a MainThreadExecuter run on the main thread, a few per frame and
 * in the order they were queued. The tests add the component to a fresh object in their own
 * TestWorld, queue lambdas with Run, then step frames by hand and look at what the lambdas
 * recorded. Nothing runs at the moment of queueing, so captured locals must outlive the frames
 * that follow. The instance pointer is shared: the first executer to wake holds it, across scene
 * loads too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Singleton.h"
#include "game/foundation/timing/MainThreadExecuter.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::MainThreadExecuter;

namespace {

MainThreadExecuter* MakeExecuter(const char* name = "Executer") {
  return GameObject::Create(name)->AddComponent<MainThreadExecuter>();
}

}  // namespace

TEST(MainThreadExecuter, AbsentUntilOneHasWoken) {
  TestWorld tw;
  EXPECT_EQ(MainThreadExecuter::Instance(), nullptr);
  auto* executer = MakeExecuter();
  EXPECT_EQ(MainThreadExecuter::Instance(), executer);
}

TEST(MainThreadExecuter, RunsAtMostFivePerFrameInQueueOrder) {
  TestWorld tw;
  auto* executer = MakeExecuter();
  std::vector<int> ran;
  // The index is captured by value because the callback runs only after the loop has moved on.
  for (int i = 0; i < 12; ++i) executer->Run([&ran, i] { ran.push_back(i); });
  std::vector<std::size_t> perFrame;
  for (int f = 0; f < 4; ++f) {
    std::size_t before = ran.size();
    tw.Frames(1);
    perFrame.push_back(ran.size() - before);
  }
  // Twelve callbacks drain as 5 + 5 + 2, and the fourth frame finds an empty queue.
  EXPECT_EQ(perFrame, (std::vector<std::size_t>{5, 5, 2, 0}));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(MainThreadExecuter, AThrowingCallbackEndsTheBatchAndTheRestWait) {
  TestWorld tw;
  auto* executer = MakeExecuter();
  std::vector<int> ran;
  executer->Run([&ran] { ran.push_back(0); });
  executer->Run([] { throw std::runtime_error("queued work failed"); });
  for (int i = 2; i < 5; ++i) executer->Run([&ran, i] { ran.push_back(i); });
  tw.Frames(1);
  EXPECT_EQ(ran, (std::vector<int>{0}));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "queued work failed"));
  // The callback that threw is gone from the queue, not retried: the second frame goes straight on
  // with 2, 3 and 4.
  tw.Frames(1);
  EXPECT_EQ(ran, (std::vector<int>{0, 2, 3, 4}));
}

TEST(MainThreadExecuter, TheFirstLivesForTheRunAndLaterCopiesDestroyThemselves) {
  TestWorld tw;
  tw.world().RegisterScene("First", 0, [](Scene&) { MakeExecuter("FirstExecuter"); });
  tw.world().RegisterScene("Second", 1, [](Scene&) { MakeExecuter("SecondExecuter"); });
  SceneManager::LoadScene("First");
  tw.Frames(1);
  // Held as a Ref because a raw pointer would give no sign that the scene load had destroyed the
  // object.
  Ref<MainThreadExecuter> first = MainThreadExecuter::Instance();
  ASSERT_TRUE(first);
  SceneManager::LoadScene("Second");
  tw.Frames(2);
  EXPECT_TRUE(first);
  EXPECT_EQ(MainThreadExecuter::Instance(), first.Get());
  EXPECT_EQ(first->gameObject()->GetScene(), tw.world().PersistentScene());
  EXPECT_EQ(GameObject::Find("SecondExecuter"), nullptr);
  // Still at work after the load.
  bool ran = false;
  first->Run([&ran] { ran = true; });
  tw.Frames(1);
  EXPECT_TRUE(ran);
}

TEST(MainThreadExecuter, WorkFromAnotherThreadDuringABatchIsNeitherLostNorRunTwice) {
  TestWorld tw;
  auto* executer = MakeExecuter();
  constexpr int kFromWorker = 400;
  std::vector<int> runs(kFromWorker, 0);
  std::atomic<bool> go{false};
  std::atomic<int> handedIn{0};
  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> offMainThread{false};

  std::thread worker([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kFromWorker; ++i) {
      executer->Run([&, i] {
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
        ++runs[static_cast<std::size_t>(i)];
      });
      // Counted after Run returns, so a callback waiting on this counter knows that the work is
      // already queued.
      handedIn.fetch_add(1);
    }
  });
  // The first callback of a batch lets the worker go and waits until it has handed some work in, so
  // queueing overlaps a running batch; the rest of the worker's flood overlaps later frames.
  executer->Run([&] {
    go = true;
    while (handedIn.load() < 3) std::this_thread::yield();
  });
  // The frame limit ends the loop even if the worker stalls.
  for (int f = 0; f < 200 && handedIn.load() < kFromWorker; ++f) tw.Frames(1);
  worker.join();
  // Drains what is still queued. At five per frame, 401 callbacks need at most 81 frames, and this
  // gives 400 / 5 + 2 = 82.
  tw.Frames(kFromWorker / executer->RunsPerFrame + 2);

  EXPECT_FALSE(offMainThread.load());
  for (int i = 0; i < kFromWorker; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << "callback " << i;
}
