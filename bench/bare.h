#pragma once
// The floors' side of the benchmarks: the engine reached without the program, through
// its own client library (SQLite's C API, PostgreSQL's libpq), bare SQL with bound
// texts, every row read into plain strings.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bare {

using Row = std::vector<std::string>; // a NULL reads as an empty text
using Rows = std::vector<Row>;

// The cells of a result held packed, as a grid would hold them at its plainest: every
// cell's text back to back in one buffer, and where each cell ends.
struct Packed {
    int columns = 0;
    std::string text;
    std::vector<uint32_t> ends; // one per cell, row by row
    size_t rows() const { return columns ? ends.size() / size_t(columns) : 0; }
    std::string_view cell(size_t row, int column) const
    {
        const size_t i = row * size_t(columns) + size_t(column);
        const uint32_t from = i ? ends[i - 1] : 0;
        return std::string_view(text).substr(from, ends[i] - from);
    }
    void add(const char *data, size_t size)
    {
        text.append(data, size);
        ends.push_back(uint32_t(text.size()));
    }
};

class Connection
{
public:
    virtual ~Connection() = default;
    // Runs one statement with its texts bound; "?" marks a parameter on both engines.
    virtual void exec(const std::string &sql, const std::vector<std::string> &params = {}) = 0;
    // Runs a query and reads every row.
    virtual Rows fetch(const std::string &sql, const std::vector<std::string> &params = {}) = 0;
    // Runs a query and reads every cell into one packed buffer.
    virtual Packed fetchPacked(const std::string &sql, const std::vector<std::string> &params = {}) = 0;
    virtual bool postgres() const = 0;
};

class Sqlite : public Connection
{
public:
    explicit Sqlite(const std::string &path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite: cannot open " + path);
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Sqlite() override { sqlite3_close_v2(m_db); }
    sqlite3 *handle() const { return m_db; }
    bool postgres() const override { return false; }

    void exec(const std::string &sql, const std::vector<std::string> &params = {}) override
    {
        Statement s(m_db, sql, params);
        while (s.step())
            ;
    }
    Rows fetch(const std::string &sql, const std::vector<std::string> &params = {}) override
    {
        Statement s(m_db, sql, params);
        Rows rows;
        const int n = sqlite3_column_count(s.h);
        while (s.step()) {
            Row r(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                if (const unsigned char *t = sqlite3_column_text(s.h, i))
                    r[size_t(i)].assign(reinterpret_cast<const char *>(t), size_t(sqlite3_column_bytes(s.h, i)));
            rows.push_back(std::move(r));
        }
        return rows;
    }
    Packed fetchPacked(const std::string &sql, const std::vector<std::string> &params = {}) override
    {
        Statement s(m_db, sql, params);
        Packed p;
        p.columns = sqlite3_column_count(s.h);
        while (s.step())
            for (int i = 0; i < p.columns; ++i) {
                const unsigned char *t = sqlite3_column_text(s.h, i);
                p.add(reinterpret_cast<const char *>(t), t ? size_t(sqlite3_column_bytes(s.h, i)) : 0);
            }
        return p;
    }

    struct Statement {
        Statement(sqlite3 *db, const std::string &sql, const std::vector<std::string> &params) : db(db)
        {
            if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &h, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql.substr(0, 200));
            for (size_t i = 0; i < params.size(); ++i)
                sqlite3_bind_text(h, int(i + 1), params[i].c_str(), int(params[i].size()), SQLITE_TRANSIENT);
        }
        ~Statement() { sqlite3_finalize(h); }
        bool step()
        {
            const int rc = sqlite3_step(h);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
            return false;
        }
        sqlite3 *db;
        sqlite3_stmt *h = nullptr;
    };

private:
    sqlite3 *m_db = nullptr;
};

class Postgres : public Connection
{
public:
    // conninfo "" takes the server from PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE.
    explicit Postgres(const std::string &conninfo)
    {
        m_pg = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_pg) != CONNECTION_OK) {
            const std::string e = PQerrorMessage(m_pg);
            PQfinish(m_pg);
            throw std::runtime_error("libpq: " + e);
        }
    }
    ~Postgres() override { PQfinish(m_pg); }
    PGconn *handle() const { return m_pg; }
    bool postgres() const override { return true; }

    // The program keeps functions of its own inside a PostgreSQL database (and views
    // that call them), which a bare connection reaches as well as the program does: the
    // floor must not. From here on a statement that calls one of the database's own
    // functions or names such a view is refused before it runs, naming it.
    void refuseProgramFunctions()
    {
        std::string names;
        for (const Row &r : fetch("SELECT DISTINCT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                                  " WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')"
                                  " AND n.nspname NOT LIKE 'pg_toast%'"))
            names += (names.empty() ? "" : "|") + r[0];
        if (names.empty())
            return;
        std::string pattern = "\\b(" + names + ")\\s*\\(";
        const std::string calls = "\\m(" + names + ")\\s*\\(";
        for (const Row &r : fetch("SELECT viewname FROM pg_views WHERE schemaname = current_schema() AND definition ~* ?",
                                  {calls}))
            pattern += "|\\b" + r[0] + "\\b";
        m_refused = std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
        m_refusing = true;
    }

    void exec(const std::string &sql, const std::vector<std::string> &params = {}) override { PQclear(run(sql, params)); }
    Rows fetch(const std::string &sql, const std::vector<std::string> &params = {}) override
    {
        Result r(run(sql, params));
        Rows rows;
        const int n = PQntuples(r.h), m = PQnfields(r.h);
        rows.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Row row(static_cast<size_t>(m));
            for (int j = 0; j < m; ++j)
                row[size_t(j)].assign(PQgetvalue(r.h, i, j), size_t(PQgetlength(r.h, i, j)));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    Packed fetchPacked(const std::string &sql, const std::vector<std::string> &params = {}) override
    {
        Result r(run(sql, params));
        Packed p;
        p.columns = PQnfields(r.h);
        const int n = PQntuples(r.h);
        p.ends.reserve(size_t(n) * size_t(p.columns));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p.columns; ++j)
                p.add(PQgetvalue(r.h, i, j), size_t(PQgetlength(r.h, i, j)));
        return p;
    }

    struct Result {
        explicit Result(PGresult *r) : h(r) {}
        ~Result() { PQclear(h); }
        PGresult *h;
    };

    // Runs sql with "?" turned into $1, $2, ...; the caller clears the result.
    PGresult *run(const std::string &sql, const std::vector<std::string> &params)
    {
        std::smatch found;
        if (m_refusing && std::regex_search(sql, found, m_refused))
            throw std::runtime_error("the floor reaches the program's own " + found.str() + " in " + sql.substr(0, 200));
        std::string text;
        int n = 0;
        for (char c : sql) {
            if (c == '?') {
                text += '$';
                text += std::to_string(++n);
            } else {
                text += c;
            }
        }
        std::vector<const char *> values;
        for (const std::string &p : params)
            values.push_back(p.c_str());
        PGresult *r = PQexecParams(m_pg, text.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_COPY_OUT) {
            const std::string e = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("libpq: " + e + " in " + sql.substr(0, 200));
        }
        return r;
    }

private:
    PGconn *m_pg = nullptr;
    bool m_refusing = false;
    std::regex m_refused;
};

} // namespace bare
