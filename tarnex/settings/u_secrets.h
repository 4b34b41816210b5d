#pragma once
// The protected store of the program's secrets: accounts, the customer and tools passwords,
// the archive password and the expert key. One file per user, outside the settings file and
// the program folder, readable by its owner only; a store that others can read is refused.
// Secrets are never logged, shown or put on a command line. A password that is only ever
// compared is kept as a salted hash; an unset secret matches nothing, not even an empty text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace u_secrets {

// Names of the secrets.
inline const std::string account1_user = "account1_user", account1_password = "account1_password",
                         account1_domain = "account1_domain";
inline const std::string account2_user = "account2_user", account2_password = "account2_password",
                         account2_domain = "account2_domain";
inline const std::string local_user = "local_user", local_password = "local_password";
inline const std::string customer_password = "customer_password";
inline const std::string tools_password = "tools_password";
inline const std::string protected_tools_password = "protected_tools_password";
inline const std::string archive_password = "archive_password";
inline const std::string ftp_password = "ftp_password";
inline const std::string expert_key = "expert_key";

// The names the store knows; is_compare_only tells those kept as a salted hash.
const std::vector<std::string>& names();
bool is_known(const std::string& name);
bool is_compare_only(const std::string& name);

// The store's file: $XDG_CONFIG_HOME (or ~/.config) + "/tarnex/secrets", unless a folder was
// set (tests).
std::string store_file();
std::string store_folder();
void set_folder(const std::string& folder);

// A process holding a secret writes no core dump and cannot be attached to.
void no_dumps();
// Overwrites a text's bytes (a secret after use), then empties it.
void wipe(std::string& s);

enum class Status { ok, missing, unsafe, damaged };
// Whether the store can be used: missing (no file yet), unsafe (group or others may read it,
// or another user owns it), damaged (unreadable lines).
Status status();
std::string status_text(Status s);

// The value of a secret kept in clear for use (account passwords, archive password, key);
// none when unset, for a compare-only secret and when the store is not safe.
std::optional<std::string> get(const std::string& name);
// Whether typed equals the stored secret (exact); false when it is unset.
bool matches(const std::string& name, const std::string& typed);
bool is_set(const std::string& name);
// Stores (a compare-only secret as a salted hash), creating the owner-only file; an empty
// value removes the secret. False when the store cannot be written safely.
bool set(const std::string& name, const std::string& value);

// Wrong passwords typed one after another and the time of the last one (seconds since the
// epoch), kept beside the store so that the wait they cost outlasts the program.
struct Tries {
    int32_t wrong = 0;
    int64_t last = 0;
};
inline const std::string tries_name = "password_tries";
Tries tries();
// False when the record cannot be written safely.
bool set_tries(const Tries& t);

}  // namespace u_secrets
