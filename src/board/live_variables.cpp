/*
 * Reads a watched list of variables on a reader thread, one pass per wake-up. Watch and Request
 * leave the list and a flag under the mutex, Run works from a copy with the mutex released, and
 * Latest returns the last finished reading.
 */
#include "board/live_variables.h"

#include <chrono>
#include <optional>

#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/board_state.h"

namespace pelvano {

LiveVariableReader::LiveVariableReader(BoardContext& program)
    : program_(program), thread_([this] {
          Run();
          finished_.store(true);
      }) {}

LiveVariableReader::~LiveVariableReader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    program_.host().WaitWhileServing([this] { return finished_.load(); }, std::chrono::hours(1));
    thread_.join();
}

void LiveVariableReader::Watch(std::vector<int> variables) {
    std::lock_guard lock(mutex_);
    variables_ = std::move(variables);
}

void LiveVariableReader::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_all();
}

LiveReading LiveVariableReader::Latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void LiveVariableReader::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || requested_; });
        if (stop_) return;
        // Cleared before the read, so requests that arrive during it lead to one more pass.
        requested_ = false;
        const std::vector<int> variables = variables_;
        lock.unlock();

        LiveReading reading;
        reading.variables = variables;
        reading.answered = program_.board.connection.Online();
        for (int n : variables) {
            if (!reading.answered) break;
            // A 0 entry still takes a place, so values[i] belongs to variables[i].
            if (n == 0) {
                reading.values.push_back(0);
                continue;
            }
            const std::optional<int16_t> value = TryReadVariable(program_.board, n);
            // A failed read still adds its 0, and the loop stops at the next variable, so `values`
            // can be shorter than `variables`.
            if (!value) reading.answered = false;
            reading.values.push_back(value.value_or(0));
        }

        lock.lock();
        latest_ = std::move(reading);
        readings_.fetch_add(1);
    }
}

}  // namespace pelvano
