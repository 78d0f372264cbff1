#pragma once
// The Windows shell's ShellExecuteW. On this machine the one action it
// knows is the browser: the verb "open" (or none) on "iexplore.exe" opens
// the parameters, a URL, in the default browser through `xdg-open URL`,
// with the URL as one argument and no shell, detached from the caller (a
// session of its own, standard input, output and error on /dev/null,
// every signal unblocked and at its default) and never waited on; whether
// xdg-open itself started is known at once. A test or a host replaces
// this with a handler of its own, for example one that records the calls.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_SHOWMINIMIZED = 2;
constexpr INT SW_SHOWMAXIMIZED = 3;
constexpr INT SW_SHOW = 5;

// Failure values below 33, as the shell returns them.
constexpr INT ERROR_FILE_NOT_FOUND = 2;
constexpr INT SE_ERR_NOASSOC = 31;

// A value above 32 when the action was started, else an error number
// (ERROR_FILE_NOT_FOUND when xdg-open is missing or cannot be started,
// SE_ERR_NOASSOC for any other verb or file). After ERROR_FILE_NOT_FOUND
// from the browser, errno says why, as GetLastError would: ENOENT for a
// missing xdg-open, else what its exec failed with (E2BIG for a URL too
// long for an argument).
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);

namespace platform {

// One call of ShellExecuteW; null strings arrive empty.
struct ShellExecuteCall {
    HWND owner = nullptr;
    std::u16string operation;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    INT showCommand = 0;
};

using ShellExecuteHandler = std::function<HINSTANCE(const ShellExecuteCall&)>;

// Routes every later ShellExecuteW to `handler`; an empty handler brings
// back the browser. Returns the handler it replaces (empty for the
// browser), so that a caller can put it back.
ShellExecuteHandler SetShellExecuteHandler(ShellExecuteHandler handler);

// A variable of the browser's environment that differs from this
// process's: set to value, or left out when there is none.
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;
};

// What ShellExecuteW does without a handler: the browser for "open" on
// "iexplore.exe". A handler may pass a call on to it, with the browser's
// environment changed as given; the process's own environment is left
// alone, so other threads may go on reading it.
HINSTANCE ShellExecuteDefault(const ShellExecuteCall& call, const std::vector<EnvironmentChange>& environment = {});

// The value a handler returns for an action that was started.
inline HINSTANCE ShellExecuteStarted() { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42)); }
inline HINSTANCE ShellExecuteError(INT error) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(error)); }

}  // namespace platform
