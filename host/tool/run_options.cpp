/*
 * Turns the argument lists of the run and info commands into option structs, throwing a UsageError
 * with one message for anything it refuses. ForEachArgument hands each argument to a handler
 * together with a value() callback that consumes the next argument, and the handlers check each
 * value as it arrives. After the loop, ParseRunOptions checks the culture against the edition and
 * rejects option combinations that could never act. --help skips every later check in both
 * parsers, so help prints even beside a refused combination.
 */
#include "run_options.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include <rtl/ustring.hxx>

#include <cli/service_url.h>

namespace tool {

// main prints this text for --help of both run and info, so it describes both commands.
const char kRunUsage[] =
    "usage: orvik-host [run] [options]\n"
    "       orvik-host info [--edition NAME] [--culture CULTURE]\n"
    "Runs one request of the formula recognition tool in the stand-in host;\n"
    "info shows what the host sees of the plug-in, its strings in that culture.\n"
    "  --document FILE.pdf      the document to open (default: the sample)\n"
    "  --select PAGE:X,Y,W,H    drag from (X,Y), a point of page PAGE (1-based), to (X+W,Y+H),\n"
    "                           in the page's own units of 1/96 inch, as if it were not turned\n"
    "                           (default: a formula of the sample)\n"
    "  --double-click PAGE:X,Y  double-click there, a point of the page in the same units,\n"
    "                           instead of dragging\n"
    "  --answer yes|no|cancel   the answer to the question before the search (default yes)\n"
    "  --edition NAME           the host's name, e.g. \"Orvik Reader ML\" (default \"Orvik Reader\")\n"
    "  --culture CHS|CHT|ENU|JPN  the interface language (default CHS; the others need\n"
    "                           the multi-language edition \"Orvik Reader ML\")\n"
    "  --rotation 0|90|180|270  show the pages turned clockwise by so many degrees\n"
    "  --save-png FILE          keep a copy of the PNG encoded for the search (a drag, --answer yes)\n"
    "  --save-clipboard FILE    save the clipboard bitmap as PNG (with --double-click)\n"
    "  --snapshot FILE          a picture of the page with the selection just before the release\n"
    "                           (a drag)\n"
    "  --service-url BASE       use another formula service (https, host, port, prefix; a drag)\n"
    "  --ca-file FILE           the authorities that service's certificate is checked against\n"
    "  --open                   also open the search page in the real browser (a drag, --answer yes)\n"
    "An output file is replaced whole or not at all: if it cannot be written, it is left as it\n"
    "was. An output that is the document, the CA file or another output, that is not a regular\n"
    "file, or that another user put in a shared folder such as /tmp is refused.\n"
    "Exit codes: 0 the request ran to its end, whatever the search found; 1 the host or the\n"
    "module could not start; 2 a bad command line, document, CA file, page or output file;\n"
    "3 the plug-in's menu entry is missing or disabled; 4 the request ran to its end but an\n"
    "output or standard output could not be written; 5 the request ended on an error that\n"
    "the plug-in or the host raised (a page too big to draw, memory running out); ended by\n"
    "SIGHUP, SIGINT, SIGQUIT or SIGTERM, it removes its files first.\n";

namespace {

double Number(const std::string& text, const std::string& option)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12px" leaves end on the 'p' and is
    // refused. An empty text would pass the end check with end at its start, so it is refused
    // separately. "inf" and "nan" parse, but the finiteness test refuses them.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        throw UsageError(option + ": not a number: \"" + text + "\"");
    return value;
}

int PageNumber(const std::string& text, const std::string& option)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Only whole base-10 numbers from 1 to 1000000 pass, so "0", "-2" and "1.5" are refused and
    // the cast to int cannot overflow.
    if (text.empty() || end != text.c_str() + text.size() || value < 1 || value > 1000000)
        throw UsageError(option + ": the page must be a number from 1: \"" + text + "\"");
    return static_cast<int>(value);
}

// "PAGE:A,B,..." with exactly count numbers after the colon.
std::vector<double> PageAndNumbers(const std::string& text, const std::string& option, std::size_t count, int& page)
{
    // The first colon splits the page from the numbers, so "2:10,20" gives page 2 and the text
    // "10,20".
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        throw UsageError(option + ": expected PAGE:" + (count == 4 ? "X,Y,W,H" : "X,Y") + ", got \"" + text + "\"");
    page = PageNumber(text.substr(0, colon), option);
    std::vector<double> numbers;
    std::string rest = text.substr(colon + 1);
    // Splits the rest at each comma. For "10,20" the first piece is "10", then start is 3 and the
    // missing comma makes substr run to the end, giving "20". A trailing comma leaves an empty
    // last piece, which Number refuses.
    std::size_t start = 0;
    while (true)
    {
        const auto comma = rest.find(',', start);
        numbers.push_back(Number(rest.substr(start, comma - start), option));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The count is checked only after every piece has parsed, so "1:5,6,7" for --select reports
    // the count, not a number.
    if (numbers.size() != count)
        throw UsageError(option + ": expected " + std::to_string(count) + " numbers after the page, got \"" + text +
                         "\"");
    return numbers;
}

const char kMultiLanguageEdition[] = "Orvik Reader ML";

std::string Culture(const std::string& culture)
{
    // The cultures accepted on the command line; anything else, in any letter case, is refused.
    static const std::set<std::string> cultures{"CHS", "CHT", "ENU", "JPN"};
    if (!cultures.count(culture))
        throw UsageError("--culture takes CHS, CHT, ENU or JPN, not \"" + culture + "\"");
    return culture;
}

// The single-language edition speaks Simplified Chinese only; the
// edition's name decides, compared as the plug-in compares it.
void CheckCultureOfEdition(const std::string& edition, const std::string& culture)
{
    // The edition's name is compared ignoring ASCII case, so "orvik reader ml" also allows the
    // other cultures. CHS is allowed with any edition.
    if (culture != "CHS" && !rtl::OUString::fromUtf8(edition.c_str()).equalsIgnoreAsciiCase(kMultiLanguageEdition))
        throw UsageError("the edition \"" + edition + "\" speaks only CHS; --culture " + culture +
                         " needs the multi-language edition, --edition \"" + kMultiLanguageEdition + "\"");
}

// An empty value would read as if the option were not given.
const std::string& FileName(const std::string& option, const std::string& value)
{
    // For example, --document "" would otherwise leave the sample document chosen.
    if (value.empty())
        throw UsageError(option + " needs a file name");
    return value;
}

// Calls handle(argument, value) for each argument of a command line;
// value() takes the argument after it as its value.
template <class Handle> void ForEachArgument(const std::vector<std::string>& args, Handle handle)
{
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // value() advances the shared index, so the consumed value is never read as an argument.
        // An option that is last on the line throws "needs a value".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            return args[++i];
        };
        // The next argument is consumed only when the handler calls value(); flags such as --open
        // or --help leave it for the next turn.
        handle(arg, value);
    }
}

} // namespace

// The default drag goes from (125, 335) to (125+245, 335+85) = (370, 420) on page 1.
PageRect DefaultSelection() { return PageRect{1, 125, 335, 245, 85}; }

RunOptions ParseRunOptions(const std::vector<std::string>& args)
{
    RunOptions options;
    options.select = DefaultSelection();
    // options.select always holds a rectangle, the default one included, so this flag records
    // whether --select was actually given.
    bool selected = false;
    // A repeated option keeps its last value: "--culture ENU --culture CHS" ends with CHS.
    ForEachArgument(args, [&](const std::string& arg, const auto& value) {
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--document")
            options.document = FileName(arg, value());
        else if (arg == "--select")
        {
            PageRect r;
            const auto n = PageAndNumbers(value(), arg, 4, r.page);
            r.x = n[0], r.y = n[1], r.width = n[2], r.height = n[3];
            options.select = r;
            selected = true;
        }
        else if (arg == "--double-click")
        {
            PagePoint p;
            const auto n = PageAndNumbers(value(), arg, 2, p.page);
            p.x = n[0], p.y = n[1];
            options.doubleClick = p;
        }
        else if (arg == "--answer")
        {
            // Stored before the check, so the error message can quote what was given.
            options.answer = value();
            if (options.answer != "yes" && options.answer != "no" && options.answer != "cancel")
                throw UsageError("--answer takes yes, no or cancel, not \"" + options.answer + "\"");
        }
        else if (arg == "--edition")
            options.edition = value();
        else if (arg == "--culture")
            options.culture = Culture(value());
        else if (arg == "--rotation")
        {
            const std::string degrees = value();
            if (degrees != "0" && degrees != "90" && degrees != "180" && degrees != "270")
                throw UsageError("--rotation takes 0, 90, 180 or 270, not \"" + degrees + "\"");
            // stod sees only the four strings accepted just above, so the rotation is always 0,
            // 90, 180 or 270.
            options.rotation = std::stod(degrees);
        }
        else if (arg == "--save-png")
            options.savePng = FileName(arg, value());
        else if (arg == "--save-clipboard")
            options.saveClipboard = FileName(arg, value());
        else if (arg == "--snapshot")
            options.snapshot = FileName(arg, value());
        else if (arg == "--service-url")
        {
            options.serviceUrl = value();
            // An empty result means the URL is accepted; a message explains why it is refused.
            if (const auto problem = cli::ServiceUrlProblem(options.serviceUrl))
                throw UsageError(arg + " " + *problem);
        }
        else if (arg == "--ca-file")
            options.caFile = FileName(arg, value());
        else if (arg == "--open")
            options.open = true;
        else
            throw UsageError("unknown argument \"" + arg + "\"");
    });
    if (options.help)
        return options;
    // The CA file is checked against only the service the user names, so on its own it could never
    // take effect.
    if (!options.caFile.empty() && options.serviceUrl.empty())
        throw UsageError("--ca-file goes with --service-url");
    // Checked after the loop, so --edition and --culture may come in either order.
    CheckCultureOfEdition(options.edition, options.culture);
    // Options that could never act.
    if (options.doubleClick && selected)
        throw UsageError("--select and --double-click cannot both act: the request is one drag or one double click");
    if (options.doubleClick && !options.snapshot.empty())
        throw UsageError("--snapshot goes with a drag, not with --double-click");
    if (options.doubleClick && !options.savePng.empty())
        throw UsageError("--save-png goes with a drag, not with --double-click: a double click encodes no PNG");
    if (!options.doubleClick && !options.saveClipboard.empty())
        throw UsageError("--save-clipboard goes with --double-click: a drag puts nothing on the clipboard");
    // Any answer other than yes leaves no PNG encoded, so the output could never be written.
    if (!options.savePng.empty() && options.answer != "yes")
        throw UsageError("--save-png needs --answer yes: with " + options.answer + " nothing is encoded");
    if (options.doubleClick && options.open)
        throw UsageError("--open goes with a drag, not with --double-click: a double click searches nothing");
    if (options.doubleClick && !options.serviceUrl.empty())
        throw UsageError("--service-url goes with a drag, not with --double-click: a double click searches nothing");
    // The browser is reached only after a search, which only a yes answer starts.
    if (options.open && options.answer != "yes")
        throw UsageError("--open needs --answer yes: with " + options.answer + " nothing is searched");
    return options;
}

InfoOptions ParseInfoOptions(const std::vector<std::string>& args)
{
    InfoOptions options;
    ForEachArgument(args, [&](const std::string& arg, const auto& value) {
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--edition")
            options.edition = value();
        else if (arg == "--culture")
            options.culture = Culture(value());
        else
            throw UsageError("info takes --edition and --culture, not \"" + arg + "\"");
    });
    // As for run, help is shown without checking the culture against the edition.
    if (!options.help)
        CheckCultureOfEdition(options.edition, options.culture);
    return options;
}

} // namespace tool
