// merdiva_bench_summary SAMPLES MICRO_JSON: the table of every figure of
// `make bench` in Markdown, from the whole-process samples scripts/bench.sh
// wrote (lines "figure<TAB>side<TAB>value", side "ours" or "limit") and the
// repetitions of the micro-benchmarks (Google Benchmark's JSON output).
// Each cell gives the median and, in brackets, the minimum and maximum; the
// ratio is of the medians. Exit code 1 when a figure with a goal misses it or
// has no samples.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Which way a figure's ratio has to compare with its goal. Costs such as milliseconds or megabytes
// use the upper bound and throughputs the lower one; both bounds are inclusive, so a ratio of
// exactly 1.1 still meets a goal of at most 1.1.
enum class Goal {
    RatioAtMost, // ours / limit ≤ goal
    RatioAtLeast, // ours / limit ≥ goal
    Report, // no goal: shown for what it tells
};

// One row of the table. The entries below fill it by position, so a new member belongs at the end,
// with a default.
struct Figure
{
    // Joins the row to its samples: it must equal the first field of a sample line, or the figure
    // of a micro-benchmark source, character for character.
    std::string key;
    std::string title;
    // Left empty when there is nothing to compare with; both limit columns then show a dash.
    std::string limitName;
    Goal goal = Goal::Report;
    // A bound on the ratio, not on the measured value. With a fixed limit it is 1, so that the
    // ratio test amounts to comparing our median with the limit itself.
    double goalValue = 0;
    // A limit that is a number rather than a measurement.
    std::optional<double> fixedLimit {};
};

// Rows are printed in this order. Where two numbers end an entry, the first is the ratio goal and
// the second the fixed limit: "tree-build" with 1 and 50 passes at a median of 40 ms, since 40 /
// 50 = 0.8.
const std::vector<Figure> kFigures {
    { "start-gl", "Start to first frame, OpenGL (ms)", "bare Qt Quick window", Goal::RatioAtMost, 1.1 },
    { "start-sw", "Start to first frame, software scene graph (ms)", "bare Qt Quick window", Goal::RatioAtMost, 1.1 },
    { "rss-home", "Resident memory, home with 100 purchases (MB)", "bare Qt Quick window", Goal::RatioAtMost, 1.25 },
    { "pss-home", "Proportional memory, home with 100 purchases (MB)", "bare Qt Quick window", Goal::RatioAtMost,
        1.25 },
    { "rss-lesson", "Resident memory, a lesson playing (MB)", "bare window + mpv command line playing it", Goal::Report,
        0 },
    { "pss-lesson", "Proportional memory, a lesson playing (MB)", "bare window + mpv command line playing it",
        Goal::RatioAtMost, 1.1 },
    { "video-gl", "Video start, OpenGL render API (ms)", "mpv command line, --vo=gpu", Goal::RatioAtMost, 1.2 },
    { "video-sw", "Video start, software render API (ms)", "mpv command line, --vo=x11", Goal::RatioAtMost, 1.2 },
    { "lesson2-gl", "Second lesson's first frame after the first's end and offer, OpenGL (ms)", "the first lesson's",
        Goal::RatioAtMost, 0.5 },
    { "video-offline", "A downloaded lesson's first frame, OpenGL (ms)", "the same lesson streamed", Goal::RatioAtMost,
        0.7 },
    { "unseal-share", "Unsealing's share of one core, a 720p lesson playing from its sealed copy (%)", "goal",
        Goal::RatioAtMost, 1, 5 },
    { "download-loopback", "A lesson's download on loopback, 14 MB sealed (MB/s)", "curl fetching the same segments",
        Goal::RatioAtLeast, 0.9 },
    { "seek-gl", "Seek (Right, 5 s) to the first frame after it, local stream (ms)", "mpv command line's seek",
        Goal::RatioAtMost, 1.2 },
    { "tree-build", "Course of 10,000 items: tree model build, all open (ms)", "goal", Goal::RatioAtMost, 1, 50 },
    { "tree-read", "Course of 10,000 items: 3.2 MB reply read into records (ms)", "simdjson parse", Goal::RatioAtMost,
        3 },
    { "tree-read-ms", "The same read against its time goal (ms)", "goal", Goal::RatioAtMost, 1, 30 },
    { "tree-lex", "The same bytes through nlohmann's lexer alone, events ignored (ms)", "", Goal::Report, 0 },
    { "tree-search", "Course of 10,000 items: the tree's search, one key typed (ms)", "goal", Goal::RatioAtMost, 1,
        16 },
    { "tree-first-search", "Course of 10,000 items: the first key, titles folded (ms)", "goal", Goal::RatioAtMost, 1,
        16 },
    { "scroll-work", "Scrolling that course: a frame's own work, 99th percentile (ms)", "goal", Goal::RatioAtMost, 1,
        2 },
    { "scroll-swap", "Scrolling that course: the swap, 99th percentile (ms)", "", Goal::Report, 0 },
    { "scroll-p99", "Scrolling that course: step to frame on screen, 99th percentile (ms)", "the 16 ms frame",
        Goal::Report, 0, 16 },
    { "scroll-worst", "Scrolling that course: worst frame (ms)", "", Goal::Report, 0 },
    { "home-1000", "Home with 1,000 purchases: reply received to grid drawn (frames)", "goal", Goal::RatioAtMost, 1,
        6 },
    { "decode-list", "Reading a 1 MB course list into records (MB/s)", "raw nlohmann parse", Goal::RatioAtLeast, 0.9 },
    { "decode-content", "Reading a 1 MB content reply into records (MB/s)", "raw nlohmann parse", Goal::RatioAtLeast,
        0.9 },
};

// Micro-benchmark runs that feed a figure: the benchmark's name, the side,
// and how a repetition's value is read.
struct MicroSource
{
    // The full run name as Google Benchmark reports it, including the argument ("/0") and the
    // "/real_time" suffix that UseRealTime adds; a partial name matches nothing.
    std::string benchmark;
    std::string figure;
    std::string side;
    // Without this flag the reported time is taken as it stands, so the benchmark has to be
    // registered in milliseconds.
    bool throughput = false; // bytes per second, shown as MB/s; else real time in ms
};

// A benchmark may appear more than once: BM_LargeCourseReply feeds both "tree-read", measured
// against simdjson, and "tree-read-ms", measured against a fixed time.
const std::vector<MicroSource> kMicroSources {
    { "BM_LargeCourseTreeBuild", "tree-build", "ours" },
    { "BM_LargeCourseReply", "tree-read", "ours" },
    { "BM_LargeCourseSimdjsonParse", "tree-read", "limit" },
    { "BM_LargeCourseReply", "tree-read-ms", "ours" },
    { "BM_LargeCourseLexerAlone", "tree-lex", "ours" },
    { "BM_LargeCourseSearchKey", "tree-search", "ours" },
    { "BM_LargeCourseFirstSearch", "tree-first-search", "ours" },
    { "BM_MegabyteReply/0", "decode-list", "ours", true },
    { "BM_MegabyteRawParse/0", "decode-list", "limit", true },
    { "BM_MegabyteReply/1", "decode-content", "ours", true },
    { "BM_MegabyteRawParse/1", "decode-content", "limit", true },
    { "BM_DownloadLessonOnLoopback/real_time", "download-loopback", "ours", true },
    { "BM_CurlSameSegmentsOnLoopback/real_time", "download-loopback", "limit", true },
};

using Samples = std::map<std::string, std::map<std::string, std::vector<double>>>;

// Adds to whatever the map already holds. A file that cannot be opened yields no lines and so no
// samples, which main() later reports for each figure with a goal.
void readSamples(const char *path, Samples &samples)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string figure;
        std::string side;
        double value = 0;
        // A line lacking a tab or a readable number is skipped whole. The figure's name is not
        // checked here; one that no row uses is stored but never printed.
        if (std::getline(fields, figure, '\t') && std::getline(fields, side, '\t') && fields >> value)
            samples[figure][side].push_back(value);
    }
}

// A missing file leaves the samples as they are, but one that opens must be valid JSON with a
// "benchmarks" array, because parse() and at() throw otherwise.
void readMicro(const char *path, Samples &samples)
{
    std::ifstream file(path);
    if (!file)
        return;
    const nlohmann::json report = nlohmann::json::parse(file);
    for (const auto &run : report.at("benchmarks")) {
        // With repetitions the report also holds aggregate rows (mean, median, standard deviation)
        // under the same run name. Counting them as samples would distort the median and the
        // range.
        if (run.value("run_type", "") != "iteration")
            continue;
        const std::string name = run.at("run_name").get<std::string>();
        // The loop goes on after a match, since one run can feed several figures.
        for (const MicroSource &source : kMicroSources) {
            if (name != source.benchmark)
                continue;
            const double value = source.throughput ? run.at("bytes_per_second").get<double>() / 1e6
                                                   : run.at("real_time").get<double>();
            samples[source.figure][source.side].push_back(value);
        }
    }
}

// Takes a copy because it sorts. The values must not be empty; callers check that first. For an
// even count it averages the middle two: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text,
        value >= 100       ? "%.0f"
            : value >= 10  ? "%.1f"
            : value >= 0.1 ? "%.2f"
                           : "%.3f",
        value);
    return text;
}

std::string cell(const std::vector<double> &values)
{
    if (values.empty())
        return "–";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return number(median(values)) + " (" + number(*low) + "–" + number(*high) + ", n=" + std::to_string(values.size())
        + ")";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLES MICRO_JSON\n", argv[0]);
        return 2;
    }
    Samples samples;
    readSamples(argv[1], samples);
    readMicro(argv[2], samples);

    bool allMet = true;
    std::printf("| Figure | Ours: median (min–max) | Limit | Limit: median (min–max) | Ratio | Goal | Met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Figure &figure : kFigures) {
        // Indexing creates an empty list for a figure without samples. The second lookup may
        // insert into the same map, yet the first reference stays valid, as std::map never moves
        // its elements.
        const std::vector<double> &ours = samples[figure.key]["ours"];
        const std::vector<double> &limit = samples[figure.key]["limit"];
        const std::string limitCell = figure.fixedLimit ? number(*figure.fixedLimit) : cell(limit);
        // Stays empty unless both sides have a value, which also keeps median() from being called
        // on an empty list.
        std::optional<double> ratio;
        if (!ours.empty() && (figure.fixedLimit || !limit.empty()))
            ratio = median(ours) / (figure.fixedLimit ? *figure.fixedLimit : median(limit));
        std::string goal = "report";
        std::string met = "–";
        if (figure.goal != Goal::Report) {
            const bool atMost = figure.goal == Goal::RatioAtMost;
            goal = (atMost ? "≤ " : "≥ ") + number(figure.goalValue) + "×";
            // A fixed limit is shown as the bound itself, in the figure's own unit, instead of as
            // a multiple; this reads correctly only while the goal value is 1.
            if (figure.fixedLimit)
                goal = (atMost ? "≤ " : "≥ ") + number(*figure.fixedLimit);
            // No ratio counts as not reached, so a goal without samples fails the run just as a
            // missed one does.
            const bool reached = ratio && (atMost ? *ratio <= figure.goalValue : *ratio >= figure.goalValue);
            met = !ratio ? "no samples" : reached ? "yes" : "**no**";
            allMet = allMet && reached;
        }
        // The strings behind these c_str() calls are temporaries that live until the whole printf
        // call has ended, so they must stay inside this one statement.
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", figure.title.c_str(), cell(ours).c_str(),
            figure.limitName.empty() ? "–" : figure.limitName.c_str(),
            figure.limitName.empty() ? "–" : limitCell.c_str(), ratio ? number(*ratio).c_str() : "–", goal.c_str(),
            met.c_str());
    }
    return allMet ? 0 : 1;
}
