// Message boxes the test program shows, read and answered: the real boxes, found by a timer
// of the test's thread, so that the product code shows them as it would for a user. Boxes
// of the program's other threads (a library's callback) are answered too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CaughtMessage {
    std::string caption;
    std::string text;
};

// While it lives, every message box that the program shows over the owner (any owner when
// null) is read and answered: with the next of the given answers (IDOK, IDYES, IDNO,
// IDCANCEL), and once they are used up with the box's default button.
class MessageBoxCatcher {
public:
    explicit MessageBoxCatcher(HWND owner, std::vector<int> answers = {});
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;
    const std::vector<CaughtMessage>& Caught() const;
    // Texts put, one per box, into the edit field of the next boxes that have one (a prompt)
    // before they are answered.
    void TypeInto(std::vector<std::string> texts);

private:
    UINT_PTR m_timer;
};
