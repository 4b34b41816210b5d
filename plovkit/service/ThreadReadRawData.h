// The service window's raw-data reading thread: one per connected board. It reads the board's
// frames, hands each one to the GUI thread (frame buffer, raw-data file, display processing) and
// keeps the board's watchdog alive.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class TMainForm;

class ThreadReadRawData {
  public:
    // The thread runs at once unless `createSuspended`; then Start runs it. The object frees
    // itself when its body returns.
    ThreadReadRawData(bool createSuspended, uint8_t boardIndex);
    virtual ~ThreadReadRawData();
    ThreadReadRawData(const ThreadReadRawData&) = delete;
    ThreadReadRawData& operator=(const ThreadReadRawData&) = delete;

    void Start();
    // Asks the thread to leave its loop at its next pass.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    uint8_t BoardIndex() const { return boardIndex_; }

    // Reading threads whose body has not returned yet, of all boards or of one.
    static int32_t Running();
    static int32_t Running(uint8_t board);
    // Serves the GUI thread's messages until every reading thread of boards 0..count-1 has
    // returned or `timeoutMs` passed; true when none of them runs.
    static bool WaitUntilEnded(int32_t count, int64_t timeoutMs);
    // The longest USB time-out a running reading thread reads with (0 when none runs).
    static int32_t LongestReadTimeoutMs();
    // Asks every reading thread to end and waits for them (serving messages), bounded by
    // their read time-out; for the teardown of the service window.
    static bool EndAll();

  protected:
    virtual void Execute();

  private:
    void Launch();
    void WatchdogStep();

    const uint8_t boardIndex_;
    TMainForm* const form_;
    std::atomic<bool> terminated_{false};
    bool launched_ = false;
    int32_t timeoutMs_ = 2000;
    std::vector<uint8_t> receive_;
    int32_t transferred_ = 0;
};
