// Test side of the modal-box seam: records every box of the process and answers from a queue.
//
//   vk::testing::UiRecorder ui;            // one per test; starts empty
//   ui.Answer(IDNO);                       // answers for the next boxes, in order
//   ... code that shows boxes ...
//   EXPECT_EQ(ui.boxes().size(), 1u);     // caption, text, style of each box
//
// Boxes beyond the queued answers get the first button of their style (IDOK, IDYES, ...).
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace vk::testing {

struct RecordedBox {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT style;
};

class UiRecorder {
public:
    UiRecorder();
    ~UiRecorder();
    UiRecorder(const UiRecorder&) = delete;
    UiRecorder& operator=(const UiRecorder&) = delete;

    void Answer(int answer);
    std::vector<RecordedBox> boxes() const;
    void Clear();
};

// UTF-8 form of a wide text, for readable test failures.
std::string Utf8(const std::wstring& w);

}  // namespace vk::testing
