/*
 * Turns the command line into a ProgramOptions in one pass from left to right. An option that
 * takes a value consumes the argument after it, numbers go through wholeNumber(), and --fail goes
 * through failure(). Bad input throws std::invalid_argument, so the caller gets either complete
 * options or a text to show. When an option with a value is repeated the last one wins, except for
 * --fail, which collects its entries.
 */
#include "platform_options.h"

#include "switches.h"

#include <charconv>
#include <stdexcept>

namespace merdiva::demo {

namespace {

// Accepts the text only as a whole: std::from_chars skips no blanks and takes no plus sign, so "
// 5", "+5" and "5x" are all refused. A number too large for long long is refused with the same
// message as one out of range.
long long wholeNumber(const std::string &flag, const std::string &text, long long min, long long max)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error test matters because a failed parse leaves value at 0, which is in range for the
    // ports. The end test catches "80a", where parsing succeeds but stops at the "a".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(min) + " to "
            + std::to_string(max) + ", not \"" + text + "\"");
    return value;
}

EndpointFailure failure(const std::string &text)
{
    // Splits at the last equals sign, so the endpoint itself may contain one. In
    // "panel/notifications=500" the sign is at index 19, giving "panel/notifications" and 500.
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
        throw std::invalid_argument("--fail needs ENDPOINT=STATUS, e.g. panel/notifications=500, not \"" + text + "\"");
    // Only error statuses are accepted, and the range makes the cast to int lossless.
    const auto status = static_cast<int>(wholeNumber("--fail", text.substr(equals + 1), 400, 599));
    return { text.substr(0, equals), status };
}

} // namespace

ProgramOptions parseProgramOptions(const std::vector<std::string> &arguments)
{
    ProgramOptions options;
    auto &platform = options.platform;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto &flag = arguments[i];
        // Moves i onto the value, and the loop's own increment then steps past it: with "--port
        // 8080" at index 0, i becomes 1 here and 2 for the next round. Call it at most once per
        // option. The next argument is taken whatever it looks like, so "--api-key --help" sets
        // the key to "--help".
        const auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(flag + " needs a value");
            return arguments[++i];
        };
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad option later on the line still throws.
            options.help = true;
        } else if (flag == "--port") {
            platform.port = static_cast<int>(wholeNumber(flag, value(), 0, 65535));
        } else if (flag == "--web-port") {
            platform.webPort = static_cast<int>(wholeNumber(flag, value(), 0, 65535));
        } else if (flag == "--api-key") {
            platform.apiKey = value();
            if (platform.apiKey.empty())
                throw std::invalid_argument("--api-key must not be empty");
        } else if (flag == "--media") {
            platform.mediaDir = value();
        } else if (flag == "--fixtures") {
            platform.fixturesDir = value();
        } else if (flag == "--log") {
            options.logFile = value();
        } else if (flag == "--min-app-version") {
            platform.minAppVersion = value();
            if (platform.minAppVersion.empty())
                throw std::invalid_argument("--min-app-version must not be empty");
        } else if (flag == "--upgrade-next-request") {
            platform.upgradeNextRequest = true;
        } else if (flag == "--token-lifetime") {
            // The upper limit is 365 days, or 31,536,000 seconds; 0 is refused.
            platform.tokenLifetime = std::chrono::seconds(wholeNumber(flag, value(), 1, 365LL * 24 * 3600));
        } else if (flag == "--delay-ms") {
            platform.delay = std::chrono::milliseconds(wholeNumber(flag, value(), 0, kMaxDelay.count()));
        } else if (flag == "--fail") {
            platform.failures.push_back(failure(value()));
        } else if (flag == "--in-review") {
            platform.isReviewing = true;
        } else if (flag == "--large-course") {
            platform.largeCourse = true;
        } else if (flag == "--many-purchases") {
            platform.manyPurchases = true;
        } else {
            throw std::invalid_argument("unknown option \"" + flag + "\" (see --help)");
        }
    }
    return options;
}

std::string usageText()
{
    // A raw string, printed with its line breaks as they stand. The defaults named in it are plain
    // text, so they must be changed along with the real ones.
    return R"(Usage: merdiva_demo_platform [options]

Starts the demo learning platform on 127.0.0.1 and prints three lines:
  serviceOrigin=http://127.0.0.1:PORT
  webOrigin=http://127.0.0.1:PORT2
  apiKey=KEY
Everything else (requests, media headers, one-time codes) goes to standard error.

  --port N                  REST service port (default 0: any free port)
  --web-port N              web site port: pictures, PDFs, HLS (default 0)
  --api-key KEY             the x-api-key to accept (default merdiva-demo-key-1)
  --media DIR               generated media folder (default: the build's demo_media)
  --fixtures DIR            fixture folder (default: demo/fixtures of the sources)
  --log FILE                also append the console lines to FILE
  --large-course            add course 190: free, 10,000 content items, groups 6 deep
  --many-purchases          add a student (971 501000100) who bought 100 courses

Switches (also at POST /admin/switches while running):
  --min-app-version V       minimum version published by min-app-version (default 1.0.0)
  --upgrade-next-request    answer the next API request with 426
  --token-lifetime SECONDS  session tokens expire after this long (default: never)
  --delay-ms N              slow every API reply by N ms
  --fail ENDPOINT=STATUS    answer an endpoint with STATUS, e.g. panel/notifications=500
                            or courses/*/content=503 (repeatable)
  --in-review               is-in-review answers true
)";
}

} // namespace merdiva::demo
