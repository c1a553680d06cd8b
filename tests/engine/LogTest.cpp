// The log file: header, the four line forms, the start-up trim and whole lines from threads.
#include "engine/Globals.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// Checks the log by reading back the file the writers produced, byte for byte where the format
// matters. OpenLogFileAt() trims or keeps the file, appends the header and turns g_LogOn on; the
// writers do nothing before that. Each test has its own path and begins with logging off and no
// file.
class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        char dir[MAX_PATH];
        ::GetTempPathA(sizeof dir, dir);
        path_ = std::string(dir) + "tandrel-logtest-" + std::to_string(::GetCurrentProcessId()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".LOG";
        ::DeleteFileA(path_.c_str());
        g_LogOn = false;
    }
    void TearDown() override
    {
        g_LogOn = false;
        ::DeleteFileA(path_.c_str());
    }
    std::string Contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFileOfSize(size_t size) const
    {
        std::ofstream out(path_, std::ios::binary);
        out << std::string(size, 'x');
    }
    std::string path_;
};

// The time stamp before each line, as a regular expression with its closing space; the escaped
// parentheses are literal.
const char kTime[] = R"(\(\d\d:\d\d:\d\d\) )";
}  // namespace

TEST_F(LogTest, WritersDoNothingWhileLoggingIsOff)
{
    EXPECT_EQ(WriteLog("nothing"), 0);
    EXPECT_EQ(WriteLogValue("n", 1), 0);
    // Not even an empty file may appear while logging is off.
    EXPECT_EQ(::GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LogTest, HeaderThenTheFourLineForms)
{
    ASSERT_EQ(OpenLogFileAt(path_), 1);
    EXPECT_TRUE(g_LogOn);
    EXPECT_EQ(WriteLog("-----Open TandrelView------"), 1);
    EXPECT_EQ(WriteLogText("QvxWCfg->", "C:\\a\\tandrel.exe"), 1);
    EXPECT_EQ(WriteLogValue("nDeviceChange", -60), 1);
    EXPECT_EQ(WriteLogPair("LinkProfileThread", "exit", 3), 1);

    std::string t = kTime;
    // The path goes into the pattern as literal text, so its backslashes, dots and parentheses are
    // escaped. The match covers the whole file, so stray output fails too.
    std::regex expected(
        R"(============== \d\d Month \d\d Day \(\d\d:\d\d:\d\d\) Log FileName=)" + std::regex_replace(path_, std::regex(R"([\\.()])"), R"(\$&)") +
        " ==============" +  // no line end after the header
        t + R"(<<<\*\*\* -----Open TandrelView------ \*\*\*>>>\n)" +
        t + R"(QvxWCfg-> = C:\\a\\tandrel\.exe\n)" +
        t + R"(nDeviceChange = -60\n)" +
        t + R"(LinkProfileThread -> exit= 3\n)");
    std::string contents = Contents();
    EXPECT_TRUE(std::regex_match(contents, expected)) << contents;
}

TEST_F(LogTest, AFileOverTheLimitIsEmptiedAtStart)
{
    WriteFileOfSize(kLogTrimSize + 1);
    ASSERT_EQ(OpenLogFileAt(path_), 1);
    std::string contents = Contents();
    EXPECT_EQ(contents.rfind("==============", 0), 0u) << "starts with the header";
    // Room for the header with a long path, yet far too little for remains of the old contents.
    EXPECT_LT(contents.size(), 400u);
}

TEST_F(LogTest, AFileAtTheLimitIsKeptAndAppendedTo)
{
    // Exactly at the limit, one byte less than above: the file is trimmed only when larger.
    WriteFileOfSize(kLogTrimSize);
    ASSERT_EQ(OpenLogFileAt(path_), 1);
    WriteLog("after");
    std::string contents = Contents();
    EXPECT_EQ(contents.substr(0, kLogTrimSize), std::string(kLogTrimSize, 'x'));
    EXPECT_NE(contents.find("<<<*** after ***>>>\n"), std::string::npos);
}

TEST_F(LogTest, ALongLineIsCutButKeepsItsEnd)
{
    ASSERT_EQ(OpenLogFileAt(path_), 1);
    std::string text(3000, 'y');
    WriteLogText("long", text.c_str());
    std::string contents = Contents();
    // The header has no line end, so its closing marks touch the first line's time stamp. The
    // opening marks are followed by a space and do not match; start + 14 skips the marks.
    size_t start = contents.find("==============(");
    ASSERT_NE(start, std::string::npos);
    std::string line = contents.substr(start + 14);
    // 1023 bytes include time stamp and line end, so the cut falls on the text.
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.back(), '\n');
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole)
{
    ASSERT_EQ(OpenLogFileAt(path_), 1);
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Captured by value, since t changes while the threads start.
        threads.emplace_back([t] {
            std::string label = "thread" + std::to_string(t);
            for (int i = 0; i < kLines; ++i)
                WriteLogPair(label.c_str(), "line", i);
        });
    }
    for (std::thread& th : threads)
        th.join();

    std::string contents = Contents();
    contents = contents.substr(contents.find("==============(") + 14);
    std::istringstream lines(contents);
    // thread[0-7] goes with kThreads = 8. A line broken into by another thread would not fit this
    // form.
    std::regex form(std::string(kTime) + R"(thread[0-7] -> line= \d+)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ASSERT_TRUE(std::regex_match(line, form)) << line;
    // 8 * 200 = 1600 lines, so none was lost either.
    EXPECT_EQ(count, kThreads * kLines);
}
