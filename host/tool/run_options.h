#pragma once
// The command lines of `orvik-host run` and `orvik-host info`. What can
// never work is refused here, before anything runs.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool {

struct PagePoint
{
    int page = 1; // 1-based
    double x = 0;
    double y = 0;
};

struct PageRect
{
    int page = 1; // 1-based
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct RunOptions
{
    std::string document;          // empty: the sample
    PageRect select;               // in page units of 1/96 inch
    std::optional<PagePoint> doubleClick;
    std::string answer = "yes";    // yes, no or cancel
    std::string edition = "Orvik Reader";
    std::string culture = "CHS";
    double rotation = 0;           // the view's page rotation: 0, 90, 180 or 270
    std::string savePng;
    std::string saveClipboard;
    std::string snapshot;
    std::string serviceUrl;        // empty: the embedded stand-in service
    std::string caFile;
    bool open = false;
    bool help = false;
};

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct InfoOptions
{
    std::string edition = "Orvik Reader";
    std::string culture = "CHS";
    bool help = false;
};

// The selection of the sample: the quadratic formula on its first page.
PageRect DefaultSelection();

// Each throws UsageError with a one-line reason.
RunOptions ParseRunOptions(const std::vector<std::string>& args);
InfoOptions ParseInfoOptions(const std::vector<std::string>& args);

extern const char kRunUsage[];

} // namespace tool
