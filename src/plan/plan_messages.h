#pragma once

namespace quenda::plan::msg {

inline constexpr const char *kDeleteLocked =
    "Database is being edited by another user. Unable to delete record(s) at this time. Try again later.";
// "%1": where the item is still used.
inline constexpr const char *kReferenced = "Item is referenced in the %1 database. Unable to erase";
inline constexpr const char *kUsedByExams = "Component Exams";
inline constexpr const char *kUsedBySheets = "Data Sheet";
// "%1": the caption of the field an exam definition still needs.
inline constexpr const char *kDefinitionIncomplete = "The exam definition needs its %1.";

} // namespace quenda::plan::msg
