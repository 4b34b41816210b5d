#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "sqldb.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using sqldb::Database;
using sqldb::OpenMode;

namespace {

struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("sqldb_test") {}
};

struct Fixture : ::testing::Test {
    TempDir dir;
    fs::path file = dir.path() / "test.db";
    Database db{file, OpenMode::ReadWriteCreate};
};

}  // namespace

TEST_F(Fixture, BoundValuesRoundTripWhateverTheyHold) {
    db.executeScript("CREATE TABLE t (a, b, c, d)");
    const std::vector<std::string> texts = {"O'Brien", "x'); DROP TABLE t; --",
                                            "M\xFC"
                                            "ller",
                                            std::string("zero\0byte", 9), ""};
    for (const auto& text : texts)
        db.execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                   {text, int64_t{-7}, 2.5, std::vector<uint8_t>{0, 1, 0xFF}});
    db.execute("INSERT INTO t VALUES (?, NULL, NULL, NULL)", {sqldb::Null{}});

    auto rows = db.query("SELECT a, b, c, d FROM t ORDER BY rowid");
    ASSERT_EQ(rows.rows.size(), texts.size() + 1);
    EXPECT_EQ(rows.columns, (std::vector<std::string>{"a", "b", "c", "d"}));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(rows.rows[i][0], texts[i]);
        EXPECT_EQ(rows.rows[i][1], "-7");
        EXPECT_EQ(rows.rows[i][2], "2.5");
    }
    EXPECT_FALSE(rows.rows.back()[0].has_value());
    EXPECT_TRUE(db.tableExists("t"));

    auto st = db.prepare("SELECT d FROM t WHERE rowid = 1");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.blob(0), (std::vector<uint8_t>{0, 1, 0xFF}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE a = ?", {std::string("O'Brien")}), "1");
}

TEST_F(Fixture, QuotedIdentifiersAreNamesNeverStatements) {
    for (const std::string name : {"Patient", "Pat\"ient", "x; DROP TABLE keep", "a'b", "  "}) {
        SCOPED_TRACE(name);
        db.executeScript("CREATE TABLE IF NOT EXISTS keep (k)");
        const auto q = sqldb::quoteIdentifier(name);
        db.execute("CREATE TABLE " + q + " (" + sqldb::quoteIdentifier("P\"ID") + " TEXT, v)");
        db.execute("INSERT INTO " + q + " VALUES (?, ?)", {std::string("1"), std::string("v")});
        EXPECT_TRUE(db.tableExists(name));
        EXPECT_EQ(db.tableColumns(name), (std::vector<std::string>{"P\"ID", "v"}));
        EXPECT_EQ(db.scalar("SELECT count(*) FROM " + q), "1");
        EXPECT_TRUE(db.tableExists("keep"));
    }
    EXPECT_THROW(sqldb::quoteIdentifier(""), sqldb::Error);
    EXPECT_THROW(sqldb::quoteIdentifier(std::string("a\0b", 3)), sqldb::Error);
    EXPECT_TRUE(db.tableColumns("missing").empty());
    EXPECT_FALSE(db.tableExists("missing"));
}

TEST_F(Fixture, OneStatementPerPrepareAndMatchingValueCount) {
    db.executeScript("CREATE TABLE t (a)");
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (1); DROP TABLE t"), sqldb::Error);
    EXPECT_TRUE(db.tableExists("t"));
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (?);  -- trailing note\n", {int64_t{1}}), 1);
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (?)"), sqldb::Error);
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (?)", {int64_t{1}, int64_t{2}}), sqldb::Error);
    EXPECT_THROW(db.execute(""), sqldb::Error);
    EXPECT_THROW(db.execute("SELECT nothing FROM nowhere"), sqldb::Error);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), "1");
}

TEST_F(Fixture, AFailedStepReportsAndTheStatementRunsAgain) {
    db.executeScript("CREATE TABLE t (a UNIQUE)");
    auto st = db.prepare("INSERT INTO t VALUES (?)");
    st.bind(1, std::string("x"));
    EXPECT_EQ(st.run(), 1);
    st.reset();
    st.bind(1, std::string("x"));
    try {
        st.run();
        ADD_FAILURE() << "duplicate accepted";
    } catch (const sqldb::Error& e) {
        EXPECT_EQ(e.code() & 0xFF, 19);  // constraint
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos);
    }
    st.reset();
    st.bind(1, std::string("y"));
    EXPECT_EQ(st.run(), 1);
}

TEST_F(Fixture, TransactionsRollBackUnlessCommitted) {
    db.executeScript("CREATE TABLE t (a)");
    {
        sqldb::Transaction tx(db);
        db.execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), "0");
    {
        sqldb::Transaction tx(db);
        db.execute("INSERT INTO t VALUES (1)");
        tx.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), "1");
}

TEST(SqldbOpen, MissingAndForeignFilesAreRefused) {
    TempDir dir;
    const fs::path missing = dir.path() / "missing.db";
    EXPECT_THROW(Database(missing, OpenMode::ReadWrite), sqldb::Error);
    EXPECT_THROW(Database(missing, OpenMode::ReadOnly), sqldb::Error);
    EXPECT_FALSE(fs::exists(missing));

    const fs::path text = dir.path() / "text.db";
    std::ofstream(text) << "this is not a database, only text long enough to have a header...";
    EXPECT_THROW(Database(text, OpenMode::ReadWrite), sqldb::Error);

    const fs::path good = dir.path() / "good.db";
    Database(good, OpenMode::ReadWriteCreate).executeScript("CREATE TABLE t (a)");
    Database ro(good, OpenMode::ReadOnly);
    EXPECT_THROW(ro.execute("INSERT INTO t VALUES (1)"), sqldb::Error);
    Database moved = std::move(ro);
    EXPECT_FALSE(ro.isOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is checked
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(moved.scalar("SELECT count(*) FROM t"), "0");
    Database closed;
    EXPECT_THROW(closed.execute("SELECT 1"), sqldb::Error);
}

namespace {

// What a step gives when run in a child process, within a bound: "ok", the error's message, or
// "hung" when the child was still running after it.
std::string boundedInChild(const std::function<void()>& step) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string said = "ok";
        try {
            step();
        } catch (const std::exception& e) {
            said = e.what();
        }
        (void)!::write(pipeFds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    pollfd p{pipeFds[0], POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < until) {
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            said.append(buffer, static_cast<size_t>(n));
        else
            ended = true;
    }
    ::close(pipeFds[0]);
    if (!ended) {
        ::kill(pid, SIGKILL);
        said = "hung";
    }
    ::waitpid(pid, nullptr, 0);
    return said;
}

}  // namespace

// Whatever SQLite opens beside the database is refused unless it is a plain file or absent: a
// FIFO, a folder or a link there, found at the open or planted before the next write, gives a
// message that names it instead of holding the program. Once it is gone the database works on.
TEST(SqldbOpen, AFifoOrFolderBesideTheDatabaseIsRefusedByName) {
    TempDir dir;
    const fs::path file = dir.path() / "beside.db";
    Database(file, OpenMode::ReadWriteCreate).executeScript("CREATE TABLE t (a)");
    const auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const auto folder = [](const fs::path& p) { fs::create_directory(p); };
    const auto link = [&](const fs::path& p) { fs::create_symlink(dir.path() / "elsewhere", p); };
    struct Case {
        const char* beside;
        std::function<void(const fs::path&)> plant;
        bool beforeOpen;
    } cases[] = {
        {"-journal", fifo, false}, {"-journal", fifo, true}, {"-journal", folder, false},
        {"-journal", link, false}, {"-wal", fifo, true},     {"-shm", fifo, true},
    };
    for (const Case& c : cases) {
        const fs::path planted = file.string() + c.beside;
        SCOPED_TRACE(planted.string() + (c.beforeOpen ? " before the open" : " before a write"));
        const std::string said = boundedInChild([&] {
            if (c.beforeOpen) c.plant(planted);
            Database db(file, OpenMode::ReadWrite);
            if (!c.beforeOpen) c.plant(planted);
            db.execute("INSERT INTO t VALUES (1)");
        });
        EXPECT_EQ(said.rfind("not a plain file: " + planted.string(), 0), 0u) << said;
        EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
        fs::remove(planted);
        Database db(file, OpenMode::ReadWrite);
        db.execute("INSERT INTO t VALUES (2)");
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE a = 1"), "0");
    }
    Database db(file, OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::to_string(std::size(cases)));
}

TEST(SqldbOpen, TwoConnectionsWriteTheSameFileWithoutLosingRows) {
    TempDir dir;
    const fs::path file = dir.path() / "shared.db";
    Database(file, OpenMode::ReadWriteCreate).executeScript("CREATE TABLE t (who, n)");
    // Both connections are open before either writes, so only the writes meet each other.
    Database first(file, OpenMode::ReadWrite), second(file, OpenMode::ReadWrite);
    auto writer = [&](Database& db, int64_t who) {
        db.setBusyTimeout(60000);
        for (int64_t n = 0; n < 100; ++n) db.execute("INSERT INTO t VALUES (?, ?)", {who, n});
    };
    std::thread a(writer, std::ref(first), 1), b(writer, std::ref(second), 2);
    a.join();
    b.join();
    Database db(file, OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), "200");
}

TEST_F(Fixture, RealsReadAsTextFindTheirRowAgain) {
    db.executeScript("CREATE TABLE t (x FLOAT)");
    // Date-time numbers need more than SQLite's 15 digits; short ones keep SQLite's text.
    const std::vector<std::pair<double, std::string>> cases = {
        {46000.123456789012, "46000.12345678901"}, {2.5, "2.5"}, {1.0, "1.0"}, {0.1, "0.1"}};
    for (const auto& [v, text] : cases) {
        db.execute("DELETE FROM t");
        db.execute("INSERT INTO t VALUES (?1)", {v});
        const std::string got = db.scalar("SELECT x FROM t").value_or("");
        EXPECT_EQ(got, text);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE x = ?1", {got}), "1") << got;
    }
}
