/*
 * Supplies the SQLite schema of a machine's store as one script, and moves stores with an older
 * layout forward. The script comes first: it creates what is absent, which includes the table that
 * the upgrade fills, and the upgrade then copies data that older stores kept only in another form.
 * The two share no state in memory. What has been done is recorded in the database itself, through
 * SQLite's user_version number, so both can be run again on a store that is already up to date
 * without changing it.
 */
#include "platform/MachineTables.h"

#include <string>

#include "platform/Store.h"

namespace plat {

// Every table of the machine's store. They are made when the machine opens, so no service
// call makes a table (a call inside another's store transaction would otherwise take the
// store's lock in the wrong order).
const char* machineTables() {
    // The result is a string literal, so it lives as long as the program and the caller must not
    // free it. IF NOT EXISTS looks only at the name: a column added here reaches new stores, while
    // an existing table keeps its old columns unless an upgrade step alters it. SQLite treats
    // nulls as distinct in a unique index, so reg_keys_child cannot stop two equal roots; the
    // partial index reg_keys_root does that per computer. NOCASE folds ASCII letters only, so
    // names that differ in the case of other letters are different keys. The ON DELETE CASCADE
    // clauses act only on connections with SQLite's foreign_keys setting on.
    return R"(
-- The machine's settings, drives and journal.
CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY COLLATE NOCASE, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS drives (letter TEXT PRIMARY KEY COLLATE NOCASE, host TEXT NOT NULL,
                                   type TEXT NOT NULL DEFAULT 'fixed', label TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS journal (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, text TEXT NOT NULL);
-- Devices.
CREATE TABLE IF NOT EXISTS devices (
  id INTEGER PRIMARY KEY, instance_id TEXT NOT NULL UNIQUE COLLATE NOCASE, class TEXT NOT NULL DEFAULT '',
  class_guid TEXT NOT NULL DEFAULT '', hardware_ids TEXT NOT NULL DEFAULT '', enumerator TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '', present INTEGER NOT NULL DEFAULT 1,
  status_readable INTEGER NOT NULL DEFAULT 1, config_flags INTEGER NOT NULL DEFAULT 0,
  driver_inf TEXT NOT NULL DEFAULT '');
-- Environment variables.
CREATE TABLE IF NOT EXISTS environment (name TEXT PRIMARY KEY COLLATE NOCASE, value TEXT NOT NULL);
-- File attributes, versions, locks and moves at restart.
CREATE TABLE IF NOT EXISTS file_meta (path TEXT PRIMARY KEY COLLATE NOCASE, attributes INTEGER,
                                      version TEXT, language INTEGER, codepage INTEGER);
CREATE TABLE IF NOT EXISTS file_locks (path TEXT PRIMARY KEY COLLATE NOCASE, error INTEGER NOT NULL,
                                       allow_rename INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS delayed_moves (id INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT NOT NULL,
                                          target TEXT NOT NULL, replace_existing INTEGER NOT NULL);
-- Host names.
CREATE TABLE IF NOT EXISTS network_hosts (name TEXT PRIMARY KEY COLLATE NOCASE, address TEXT NOT NULL);
-- Network shares and connections.
CREATE TABLE IF NOT EXISTS network_shares (computer TEXT NOT NULL COLLATE NOCASE, share TEXT NOT NULL COLLATE NOCASE,
    host TEXT NOT NULL, PRIMARY KEY (computer, share));
CREATE TABLE IF NOT EXISTS net_connections (remote TEXT PRIMARY KEY COLLATE NOCASE,
    computer TEXT NOT NULL COLLATE NOCASE, user TEXT NOT NULL DEFAULT '');
-- Network computers.
CREATE TABLE IF NOT EXISTS network_computers (name TEXT PRIMARY KEY COLLATE NOCASE,
    reachable INTEGER NOT NULL DEFAULT 1, user TEXT NOT NULL DEFAULT '', password_hash TEXT NOT NULL DEFAULT '');
-- Port monitors' port settings.
CREATE TABLE IF NOT EXISTS spooler_port_settings (
  port TEXT PRIMARY KEY COLLATE NOCASE, host TEXT NOT NULL, protocol INTEGER NOT NULL, port_number INTEGER NOT NULL,
  queue TEXT NOT NULL, ip_address TEXT NOT NULL, snmp_community TEXT NOT NULL, snmp_enabled INTEGER NOT NULL,
  snmp_index INTEGER NOT NULL, double_spool INTEGER NOT NULL);
-- The registry: keys form a tree per computer; a root has no parent. Deleting a key deletes
-- its values and (by cascade) its subtree.
CREATE TABLE IF NOT EXISTS reg_keys (id INTEGER PRIMARY KEY,
    computer TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    security TEXT NOT NULL DEFAULT 'inherited');
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, name);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_root ON reg_keys(computer, name) WHERE parent IS NULL;
CREATE TABLE IF NOT EXISTS reg_values (
    key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, name));
-- Running programs and their windows.
CREATE TABLE IF NOT EXISTS running_programs (pid INTEGER PRIMARY KEY, path TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS program_windows (handle INTEGER PRIMARY KEY, pid INTEGER NOT NULL,
    title TEXT NOT NULL DEFAULT '', visible INTEGER NOT NULL DEFAULT 1, minimized INTEGER NOT NULL DEFAULT 0);
-- Services.
CREATE TABLE IF NOT EXISTS services (
  name TEXT PRIMARY KEY COLLATE NOCASE, display_name TEXT NOT NULL, binary_path TEXT NOT NULL,
  account TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL, start_type INTEGER NOT NULL,
  error_control INTEGER NOT NULL DEFAULT 1, dependencies TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  state INTEGER NOT NULL DEFAULT 1, checkpoint INTEGER NOT NULL DEFAULT 0,
  polls_left INTEGER NOT NULL DEFAULT 0, target INTEGER NOT NULL DEFAULT 0,
  start_polls INTEGER NOT NULL DEFAULT 0, stop_polls INTEGER NOT NULL DEFAULT 0,
  wait_hint INTEGER NOT NULL DEFAULT 0, stalls INTEGER NOT NULL DEFAULT 0,
  start_error INTEGER NOT NULL DEFAULT 0, stop_error INTEGER NOT NULL DEFAULT 0,
  marked INTEGER NOT NULL DEFAULT 0);
-- Each service's dependencies (the services column's list) by the service they name, so that
-- the services depending on one are found by its name.
CREATE TABLE IF NOT EXISTS service_dependencies (
  service TEXT NOT NULL COLLATE NOCASE REFERENCES services(name) ON DELETE CASCADE,
  needs TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY (service, needs));
CREATE INDEX IF NOT EXISTS service_dependents ON service_dependencies(needs);
-- The spooler.
CREATE TABLE IF NOT EXISTS spooler_printers (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  server TEXT NOT NULL DEFAULT '', share TEXT NOT NULL DEFAULT '', port TEXT NOT NULL DEFAULT '',
  driver TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL DEFAULT '', location TEXT NOT NULL DEFAULT '',
  processor TEXT NOT NULL DEFAULT 'WinPrint', datatype TEXT NOT NULL DEFAULT 'RAW',
  attributes INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS spooler_drivers (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL COLLATE NOCASE,
  environment TEXT NOT NULL COLLATE NOCASE, version INTEGER NOT NULL,
  driver_path TEXT NOT NULL DEFAULT '', data_file TEXT NOT NULL DEFAULT '', config_file TEXT NOT NULL DEFAULT '',
  help_file TEXT NOT NULL DEFAULT '', dependent_files TEXT NOT NULL DEFAULT '', monitor TEXT NOT NULL DEFAULT '',
  default_datatype TEXT NOT NULL DEFAULT '', UNIQUE(name, environment, version));
CREATE TABLE IF NOT EXISTS spooler_ports (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  monitor TEXT NOT NULL, description TEXT NOT NULL, type INTEGER NOT NULL DEFAULT 3);
CREATE TABLE IF NOT EXISTS spooler_monitors (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  environment TEXT NOT NULL, dll TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS spooler_jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer TEXT NOT NULL COLLATE NOCASE, machine TEXT NOT NULL,
  user TEXT NOT NULL, document TEXT NOT NULL, datatype TEXT NOT NULL DEFAULT 'RAW',
  status INTEGER NOT NULL, pages INTEGER NOT NULL DEFAULT 1, printed INTEGER NOT NULL DEFAULT 0,
  reads INTEGER NOT NULL DEFAULT -1, then_status INTEGER NOT NULL DEFAULT 0, finishes INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS spooler_faults (
  id INTEGER PRIMARY KEY AUTOINCREMENT, call TEXT NOT NULL COLLATE NOCASE, target TEXT NOT NULL COLLATE NOCASE,
  skip INTEGER NOT NULL, times INTEGER NOT NULL, error INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS spooler_settings (name TEXT PRIMARY KEY COLLATE NOCASE, value TEXT NOT NULL);
)";
}

// Needs the tables of machineTables() to exist, since it reads services and fills
// service_dependencies. The recursive query cuts one line off rest per round: "A\n B" gets a
// closing line break, then yields "A" with " B\n" left, then "B" with nothing left, which ends the
// recursion. An empty list yields one empty name, which the last WHERE drops along with the
// starting row. OR IGNORE skips a name listed twice, also when only its ASCII case differs, and
// rows already present.
void upgradeMachineTables(Store& store) {
    // 1: the services' dependencies by the service they name.
    constexpr int kVersion = 1;
    // A lambda rather than a stored value, because the number must be read afresh once the
    // transaction is open.
    const auto version = [&] {
        Statement q(store, "PRAGMA user_version");
        // If the query gives no row, the store counts as current and the upgrade is skipped.
        // SQLite reports 0 for a database whose number was never set, so a new store also goes
        // through the upgrade once; with no services in it, only the number changes.
        return q.step() ? q.getInt(0) : kVersion;
    };
    // The usual case ends here, before a transaction is opened for a store that needs no work.
    if (version() >= kVersion) return;
    Transaction tx(store);
    // Another process may have finished the upgrade between the first check and the start of this
    // transaction, so the number is checked again. Nothing has been written yet when this returns.
    if (version() >= kVersion) return;
    // The lists of a store made before, split at their line breaks with blanks trimmed, as the
    // service calls read them.
    store.exec(R"(
INSERT OR IGNORE INTO service_dependencies(service, needs)
  WITH RECURSIVE split(service, needs, rest) AS (
    SELECT name, '', dependencies || char(10) FROM services
    UNION ALL
    SELECT service, trim(substr(rest, 1, instr(rest, char(10)) - 1), ' '), substr(rest, instr(rest, char(10)) + 1)
      FROM split WHERE rest <> '')
  SELECT service, needs FROM split WHERE needs <> '';
)");
    store.exec("PRAGMA user_version = " + std::to_string(kVersion));
    // Rows and version number become visible to other processes together, here.
    tx.commit();
}

}  // namespace plat
