/*
 * Translates between the login items kept in the machine-state file and their in-memory form.
 * loginItemsIn reads the LoginItem status and the LoginJobs list, reporting each part that does
 * not read through the caller's callback. putLoginItems writes what the service holds back as key
 * and value pairs, where none means remove. Both directions use the names in kStatusNames.
 */
#include "platform/machine/kept_login_items.h"

#include <utility>

#include "platform/core/detail/plist_io.h"

namespace platform::sim {
namespace {

constexpr char kStatusKey[] = "LoginItem";
constexpr char kJobsKey[] = "LoginJobs";

// The statuses a registered item keeps, by the names the file gives them.
constexpr std::pair<LoginItemStatus, const char*> kStatusNames[] = {
    {LoginItemStatus::enabled, "enabled"},
    {LoginItemStatus::requiresApproval, "requiresApproval"},
};

}  // namespace

KeptLoginItems loginItemsIn(const Dictionary& file,
                            const std::function<void(const std::string& what, const std::string& why)>& ignore) {
  KeptLoginItems kept;
  if (auto it = file.find(kStatusKey); it != file.end()) {
    const std::string* text = it->second.asString();
    for (const auto& [status, name] : kStatusNames)
      if (text && *text == name) kept.status = status;
    // Reached both when the value is not a string and when it is a string with another name;
    // either way status stays empty, as for a file with no LoginItem.
    if (!kept.status)
      ignore(kStatusKey, core_detail::plistio::valueForLog(it->second) + " is not \"enabled\" or \"requiresApproval\"");
  }
  if (auto it = file.find(kJobsKey); it != file.end()) {
    const Array* list = it->second.asArray();
    if (!list) {
      ignore(kJobsKey, core_detail::plistio::valueForLog(it->second) + " is not a list");
      // A LoginJobs that is not a list leaves jobs empty, exactly as if the key were absent.
      return kept;
    }
    // Any list, even an empty one or one with no dictionaries, gives a job list, unlike an absent
    // key; an entry that is not a dictionary is reported with its index, as LoginJobs[2], and left
    // out.
    kept.jobs.emplace();
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].isDictionary())
        kept.jobs->push_back((*list)[i]);
      else
        ignore(std::string(kJobsKey) + "[" + std::to_string(i) + "]",
               core_detail::plistio::valueForLog((*list)[i]) + " is not a dictionary");
    }
  }
  return kept;
}

void putLoginItems(const system_detail::login_items::Kept& kept,
                   const std::function<void(const std::string& key, std::optional<Value> value)>& put) {
  std::optional<Value> status;
  for (const auto& [known, name] : kStatusNames)
    if (kept.status == known) status = Value(name);
  // A status that is none, or not in kStatusNames, puts no value, so LoginItem is removed.
  put(kStatusKey, std::move(status));
  // With no job list the key is left untouched; an empty list removes it, which reads back as no
  // jobs.
  if (kept.jobs) put(kJobsKey, kept.jobs->empty() ? std::nullopt : std::optional<Value>(Value(*kept.jobs)));
}

}  // namespace platform::sim
