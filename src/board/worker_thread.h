// One board worker thread (the connection, the playback): started for one job and always
// joined, never detached. Only the user-interface thread starts and joins it; the worker may
// ask that thread for work and message boxes meanwhile, so joining waits through the host,
// which keeps answering it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/host.h"

namespace pelvano {

class WorkerThread {
public:
    WorkerThread() = default;
    // The owner has told the job to stop before it goes.
    ~WorkerThread() {
        if (thread_.joinable()) thread_.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Whether the job is still running (false once it has returned).
    bool running() const { return running_.load(); }

    // Joins the previous job (waiting for it to end), then starts `job`.
    void Start(Host& host, std::function<void()> job) {
        Join(host);
        running_.store(true);
        thread_ = std::thread([this, job = std::move(job)] {
            job();
            running_.store(false);
        });
    }

    // Waits until the job has ended, answering its requests meanwhile, and joins it. The job
    // must have been told to stop (or be about to end by itself).
    void Join(Host& host) {
        if (!thread_.joinable()) return;
        using namespace std::chrono_literals;
        while (!host.WaitWhileServing([this] { return !running_.load(); }, 1000ms)) {
        }
        thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace pelvano
