// Logger sinks: plain FILE, stream buffer, owned files and audit logs, and
// the Logger's own complaints on standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Logger.h"
#include "TestSupport.h"
#include "Util.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// The stream given to the constructor counts as the third sink next to the two added files. Each
// print reaches all three in the same order. reset then removes every sink.
TEST(LoggerTest, EverySinkGetsTheSameTextInOrder) {
    TempDir dir;
    std::ostringstream stream;
    Logger log(&stream);
    ASSERT_TRUE(log.add(dir.file("plain.txt"), Logger::KIND_FILE, "w"));
    ASSERT_TRUE(log.add(dir.file("buffered.txt"), Logger::KIND_STREAM, "w"));
    EXPECT_TRUE(log.print("%s %d of %d\n", "reads", 3, 9));
    EXPECT_TRUE(log.print("done"));
    log.close();
    EXPECT_EQ(stream.str(), "reads 3 of 9\ndone");
    EXPECT_EQ(readFile(dir.file("plain.txt")), "reads 3 of 9\ndone");
    EXPECT_EQ(readFile(dir.file("buffered.txt")), "reads 3 of 9\ndone");
    EXPECT_EQ(log.getSinks().size(), 3u);
    log.reset();
    EXPECT_TRUE(log.getSinks().empty());

    // Append mode keeps what the file held.
    Logger again(dir.file("buffered.txt"), Logger::KIND_STREAM, "a");
    // Because this Logger opened buffered.txt with "a", +more lands after the earlier text.
    again.print("+more");
    again.close();
    EXPECT_EQ(readFile(dir.file("buffered.txt")), "reads 3 of 9\ndone+more");
}

// The text is three times Logger::bufSize long, and print must still write all of it, brackets
// included.
TEST(LoggerTest, LongTextsArePrintedWhole) {
    std::ostringstream stream;
    Logger log(&stream);
    const std::string big(Logger::bufSize * 3, 'z');
    EXPECT_TRUE(log.print("<%s>", big.c_str()));
    EXPECT_EQ(stream.str(), "<" + big + ">");
}

// atLineStart follows whether the last printed text ended in a newline. An empty text counts as
// not ending in one.
TEST(LoggerTest, TracksLineStart) {
    std::ostringstream stream;
    Logger empty;
    empty.atLineStart = false;
    EXPECT_TRUE(empty.print("anything"));
    EXPECT_FALSE(empty.atLineStart) << "a Logger without sinks changes nothing";

    Logger log(&stream);
    EXPECT_TRUE(log.atLineStart);
    log.print("partial");
    EXPECT_FALSE(log.atLineStart);
    log.print("\n");
    EXPECT_TRUE(log.atLineStart);
    log.print("%s", "");
    EXPECT_FALSE(log.atLineStart);
}

// log returns true even before an audit sink exists, and it writes only to the audit file. print
// also writes to the audit file, but there each text gets a stamp line before it, and a text
// starting with a carriage return is left out.
TEST(LoggerTest, AuditLogStampsTextsAndSkipsProgressLines) {
    TempDir dir;
    std::ostringstream stream;
    Logger log(&stream);
    EXPECT_TRUE(log.log("no audit sink yet\n"));
    ASSERT_TRUE(log.addAuditLog(dir.file("audit.log")));
    log.print("\r  -> 1 of 2");
    log.print("Finished.\n");
    log.log("audit only\n");
    log.close();
    EXPECT_EQ(stream.str(), "\r  -> 1 of 2Finished.\n");
    const std::string audit = readFile(dir.file("audit.log"));
    EXPECT_THAT(audit, testing::MatchesRegex("[^\n]+\nFinished\\.\n[^\n]+\naudit only\n"));
    EXPECT_EQ(audit.find("->"), std::string::npos);
}

// verboseLevel is static, so it is reset to 0 before the checks. At level 1, a text starting at
// line start or after a leading carriage return gets a stamp of three letters, two digits and a
// word. The text after a newline in the middle of a print gets none.
TEST(LoggerTest, VerboseLevelStampsPlainFileLines) {
    TempDir dir;
    FILE* fp = fopen(dir.file("v.txt").c_str(), "w");
    Logger log(fp);
    Logger::verboseLevel = 1;
    log.print("line\n");
    log.print("\rprogress");
    log.print("\nfresh");
    Logger::verboseLevel = 0;
    fclose(fp);
    EXPECT_THAT(readFile(dir.file("v.txt")),
                testing::MatchesRegex("[A-Z][a-z][a-z] [0-9][0-9] [^ ]+ line\n\r[A-Z][a-z][a-z] [0-9][0-9] [^ ]+ progress\nfresh"));
}

// stdout is captured per case, so each complaint is compared on its own. The refused sizes leave
// the buffer size at 50000, and the refused fprint creates no file.
TEST(LoggerTest, ComplaintsGoToStandardOutput) {
    TempDir dir;
    Logger log;
    const struct {
        const char* expected;
        bool (*call)(Logger&, const std::string&);
    } cases[] = {
        {"\n*** Logger: Invalid file handle.\n", [](Logger& l, const std::string&) { return l.add((FILE*)nullptr); }},
        {"\nInvalid stream handle.\n", [](Logger& l, const std::string&) { return l.add((std::ostream*)nullptr); }},
        {"\n*** Logger: Unknown log output type (neither file, nor stream)\n",
         [](Logger& l, const std::string& d) { return l.add(d + "/x", 5, "w"); }},
        {"\n*** Logger: Invalid buffer size value 0.\n", [](Logger&, const std::string&) { return Logger::setBufferSize(0); }},
        {"\n*** Logger: Invalid buffer size value -5.\n", [](Logger&, const std::string&) { return Logger::setBufferSize(-5); }},
        {"\n*** Logger: Allowed print modes are 'a' (append) and 'w' (write).'\n",
         [](Logger&, const std::string& d) { return Logger::fprint(d + "/f", "r", "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CaptureStdout();
        EXPECT_FALSE(c.call(log, dir.path()));
        EXPECT_EQ(GetCapturedStdout(), c.expected);
    }
    EXPECT_FALSE(testsupport::pathExists(dir.file("f")));
    EXPECT_EQ(Logger::getBufferSize(), 50000);

    // Each opening path fails on a directory that does not exist, and the four complaints appear
    // in call order.
    CaptureStdout();
    EXPECT_FALSE(log.add(dir.path() + "/no/such/dir", Logger::KIND_FILE, "w"));
    EXPECT_FALSE(log.add(dir.path() + "/no/such/dir", Logger::KIND_STREAM, "a"));
    EXPECT_FALSE(log.addAuditLog(dir.path() + "/no/such/dir"));
    EXPECT_FALSE(Logger::fprint(dir.path() + "/no/such/dir", "a", "x"));
    EXPECT_EQ(GetCapturedStdout(), "\n*** Logger: Cannot open file " + dir.path() + "/no/such/dir in \"w\" mode.\n" +
                                       "\n*** Logger: Cannot open stream " + dir.path() + "/no/such/dir in \"a\" mode.\n" +
                                       "\n*** Logger: Cannot open audit log file " + dir.path() + "/no/such/dir.\n" +
                                       "\n*** Logger: Cannot open file " + dir.path() + "/no/such/dir in 'append mode.'\n");

    // A mode that is neither write nor append opens the file but adds no sink.
    testsupport::writeFile(dir.file("r.txt"), "");
    CaptureStdout();
    log.add(dir.file("r.txt"), Logger::KIND_FILE, "r");
    EXPECT_EQ(GetCapturedStdout(), "\n*** Logger: Invalid write mode (neither write, nor append).\n");
    EXPECT_TRUE(log.getSinks().empty());

    // The buffer size is static, so it is restored to 50000 for the other tests.
    EXPECT_TRUE(Logger::setBufferSize(100000));
    EXPECT_EQ(Logger::getBufferSize(), 100000);
    Logger::setBufferSize(50000);
}

// WM returns 1 for write modes, 2 for append modes and -1 for anything else, the empty text
// included.
TEST(LoggerTest, WriteModes) {
    EXPECT_EQ(WM("append"), 2);
    EXPECT_EQ(WM("a"), 2);
    EXPECT_EQ(WM("write"), 1);
    EXPECT_EQ(WM("w+"), 1);
    EXPECT_EQ(WM("r"), -1);
    EXPECT_EQ(WM(""), -1);
}

// Each fprint call takes its own mode, so "w" followed by "a" keeps both texts. print returns
// false for an empty formatted text or a null handle.
TEST(LoggerTest, OneShotPrinters) {
    TempDir dir;
    EXPECT_TRUE(Logger::fprint(dir.file("f.txt"), "w", "%d-%s", 1, "a"));
    EXPECT_TRUE(Logger::fprint(dir.file("f.txt"), "a", "+%d", 2));
    EXPECT_EQ(readFile(dir.file("f.txt")), "1-a+2");

    std::ostringstream out;
    EXPECT_TRUE(Logger::print(&out, "%s=%d", "n", 5));
    EXPECT_FALSE(Logger::print(&out, "%s", ""));
    EXPECT_FALSE(Logger::print((std::ostream*)nullptr, "x"));
    EXPECT_EQ(out.str(), "n=5");
    EXPECT_FALSE(Logger::print((FILE*)nullptr, "x"));

    FILE* fp = fopen(dir.file("p.txt").c_str(), "w");
    EXPECT_TRUE(Logger::print(fp, "%03d", 7));
    fclose(fp);
    EXPECT_EQ(readFile(dir.file("p.txt")), "007");
}

// For a stream, redirect returns a new ofstream, which the caller deletes, together with the old
// buffer, and passing that buffer back restores the stream. For a FILE, it returns the new handle
// first and the old one second.
TEST(LoggerTest, RedirectsAStreamAndRestoresIt) {
    TempDir dir;
    std::ostringstream original;
    std::ostream stream(original.rdbuf());
    std::pair<std::ofstream*, std::streambuf*> r = Logger::redirect(&stream, dir.file("r.txt"));
    stream << "to file";
    stream.flush();
    EXPECT_TRUE(Logger::redirect(&stream, r.second));
    stream << "back";
    delete r.first;
    EXPECT_EQ(readFile(dir.file("r.txt")), "to file");
    EXPECT_EQ(original.str(), "back");

    FILE* fp = fopen(dir.file("a.txt").c_str(), "w");
    std::pair<FILE*, FILE*> f = Logger::redirect(fp, dir.file("b.txt"));
    EXPECT_EQ(f.second, fp);
    ASSERT_NE(f.first, nullptr);
    fputs("moved", f.first);
    fclose(f.first);
    EXPECT_EQ(readFile(dir.file("b.txt")), "moved");
}

// After close, print returns false and the file keeps only what came before.
TEST(LoggerTest, ClosedSinksAreNotWrittenAgain) {
    TempDir dir;
    Logger log(dir.file("c.txt"), Logger::KIND_FILE);
    EXPECT_NE(log.getFP(), nullptr);
    log.print("one");
    log.close();
    EXPECT_FALSE(log.print("two"));
    EXPECT_EQ(readFile(dir.file("c.txt")), "one");
}

}  // namespace
