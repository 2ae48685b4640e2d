#pragma once
// The system's word that the machine resumed from sleep or hibernation: WM_POWERBROADCAST, which
// reaches every top-level window, and on Modern Standby machines only the windows registered
// with RegisterSuspendResumeNotification. One resume is told once, however many notices say it.

#include <windows.h>

#include <functional>
#include <memory>

#include "support/result.hpp"

namespace vornika::shell_win32 {

// Of a WM_POWERBROADCAST's events (its wParam), which tell of a resume not told of yet: the
// resume for the user follows the automatic one of the same wake.
class ResumeNotices {
public:
    bool isNewResume(WPARAM event);

private:
    bool resumed_ = false;  // since the last suspend
};

class ResumeWatch {
public:
    virtual ~ResumeWatch() = default;
};

// A hidden top-level window of its own that calls `woke` on the main thread at each resume.
Result<std::unique_ptr<ResumeWatch>> watchResumes(std::function<void()> woke);

}  // namespace vornika::shell_win32
