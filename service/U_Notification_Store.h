// The per-user notification file: where it lies, and the reply's bytes into it and out of it. The
// web API session decides when it is written and whether its copy may stand in for the site.
#pragma once

#include "U_Event_Loop.h"
#include "U_Failure.h"
#include "U_Slicer.h"
#include "U_Task.h"

#include <optional>
#include <string>
#include <string_view>

// User_File_Name(login, "_notifications.txt"): empty when login cannot be part of a file name.
std::string Notifications_File_Path(const std::string& login);

// Replaces the file at path with the body as it came and CR LF, mode 0600: in slices between
// which the loop runs, the flush to the disk waited for on the loop. Without a loop it all runs
// in one go. The reason it could not, or an empty one; a failed write leaves the old file.
// The body must stay as it is until the write has ended.
T_Task<T_Failure_Reason> Write_Notifications_File(std::string path, std::string_view body,
                                                  T_Slicer& slicer, T_Event_Loop* loop);

// The body the file at path holds, without the line end the writer added; nullopt when there is
// no regular file there or it cannot be read. The whole file counts, not only its first line: a
// reply with line breaks (pretty-printed JSON) is still a usable copy.
std::optional<std::string> Read_Notifications_File(const std::string& path);
