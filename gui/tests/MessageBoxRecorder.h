#pragma once
// Every message box of the process recorded instead of shown, and answered from a list
// (OK once the list is empty), while the recorder lives.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "gui/MessageDialog.h"

namespace guitest {

struct RecordedBox {
    std::string caption;
    std::string text;
    long style = 0;
    long flags = 0;
    bool rightToLeft = false;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        MessageDialog::setPresenter([this](const MessageBoxRequest& request) {
            std::lock_guard<std::mutex> guard(lock_);
            boxes_.push_back({request.caption.utf8_string(), request.text.utf8_string(), request.style, request.flags,
                              request.rightToLeft});
            if (answers_.empty()) return static_cast<int>(wxID_OK);
            int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~MessageBoxRecorder() { MessageDialog::setPresenter({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<RecordedBox> boxes() {
        std::lock_guard<std::mutex> guard(lock_);
        return boxes_;
    }
    void answer(int id) {
        std::lock_guard<std::mutex> guard(lock_);
        answers_.push_back(id);
    }

private:
    std::mutex lock_;
    std::vector<RecordedBox> boxes_;
    std::deque<int> answers_;
};

}  // namespace guitest
