#pragma once
// The software update: signature check of a chosen update file against the public key
// installed with the program, a private copy that is then the one run or unpacked, the
// checksums of the backup archives the update wrote itself, and the update process that
// outlives the program: it waits for the program's end, optionally backs up the program
// and its libraries, unpacks the update over the program folder and logs the user off.
// 7-Zip ("7zz") does the archive work; a password reaches it only through its standard input.

#include <functional>
#include <string>
#include <vector>

namespace u_update {

// The update program of the executable branch ends in ".run"; an archive ends in ".7z".
inline const std::string ext_program = ".RUN";
inline const std::string ext_archive = ".7Z";
// Beside the program: the public key of the update signatures, the checksums of the backups
// the update wrote and the update process's log.
inline const std::string key_name = "update_key.pem";
inline const std::string backups_name = "update_backups.sha256";
inline const std::string log_name = "update.log";
inline const std::string updater_name = "tarnexupd";
inline const std::string sevenzip = "7zz";

enum class Check { ok, no_key, bad_key, no_signature, bad_signature, unreadable };
// Verifies file against its detached signature (file + ".sig") with the key file.
Check verify(const std::string& file, const std::string& keyfile);
std::string check_text(Check c);

// SHA-256 of a file in hexadecimal (empty when unreadable).
std::string sha256_file(const std::string& file);
// Records a backup archive's checksum in the program folder; whether one is recorded.
bool record_backup(const std::string& programfolder, const std::string& archive);
bool recorded_backup(const std::string& programfolder, const std::string& archive);

// Copies the file (and its signature, when there is one) into a new folder only the user
// may read; the copy's path, empty on failure. folder receives the new folder.
std::string private_copy(const std::string& file, std::string& folder);

// What the update process does.
struct Plan {
    int wait_pid = 0;        // the program, whose end the update waits for
    std::string archive;     // the private, checked copy of the update archive
    std::string program;     // the program folder, with a trailing separator
    std::string backup;      // the backup archive to write; empty for none
    bool password = false;   // a password follows on standard input
};
std::vector<std::string> arguments(const Plan& plan);
bool parse(const std::vector<std::string>& args, Plan& plan);

// Entries of an archive that would land outside the target folder (absolute, "..", links);
// empty when all may be unpacked. error is set when the archive cannot be listed.
std::vector<std::string> escaping_entries(const std::string& archive, const std::string& password,
                                          const std::string& logfile, bool& error);
// The update steps after the program's end: backup, check, unpack without "7z.*". 0 when
// everything went through; every step and a failure's reason go to the log.
int apply(const Plan& plan, const std::string& password, const std::function<void(const std::string&)>& log);

// Runs 7-Zip with the arguments, the input on its standard input and its output appended to
// the log file; its exit code, -1 when it could not start.
int run7z(const std::vector<std::string>& args, const std::string& input, const std::string& logfile);
// Starts the update process in a session of its own with the password on its standard input;
// its process id, or -1 (errno in error).
int start(const std::string& updater, const std::vector<std::string>& args, const std::string& input, int& error);

}  // namespace u_update
