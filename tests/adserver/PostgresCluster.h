#pragma once
// The throwaway PostgreSQL cluster the test command starts (scripts/pg-cluster.sh, as a
// CTest fixture): a fresh database per test, and the server stopped and started again for
// tests of a database that goes away.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace adserver::test {

class PostgresCluster {
public:
    // False when the cluster was not started (the program run by hand, outside CTest).
    static bool running() { return !adminUri().empty(); }

    // "postgresql://skx:PASSWORD@127.0.0.1:PORT/postgres", read from the cluster's folder.
    static std::string adminUri() {
        std::ifstream file(std::string(SKX_PG_CLUSTER_DIR) + "/uri");
        std::string uri;
        std::getline(file, uri);
        return uri;
    }

    // A database of its own for one test; returns its URI.
    static std::string freshDatabase() {
        static std::atomic<int> serial{0};
        const std::string name = "skx_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++);
        execute(adminUri(), "DROP DATABASE IF EXISTS " + name);
        execute(adminUri(), "CREATE DATABASE " + name);
        const std::string admin = adminUri();
        return admin.substr(0, admin.rfind('/') + 1) + name;
    }

    static void execute(const std::string& uri, const std::string& sql) {
        PGconn* connection = PQconnectdb(uri.c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        const std::string error = PQerrorMessage(connection);
        PQclear(result);
        PQfinish(connection);
        if (!ok) throw std::runtime_error(sql + ": " + error);
    }

    // Stops the server (fast shutdown: open connections are cut) and starts it again.
    static void stop() { run("stop"); }
    static void resume() { run("resume"); }

private:
    static void run(const std::string& command) {
        const std::string line = std::string(SKX_PG_CLUSTER_SCRIPT) + " " + command + " " + SKX_PG_CLUSTER_DIR;
        if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + line);
    }
};

}  // namespace adserver::test
