#pragma once

#include "Failure.h"

#include <string>
#include <string_view>

// The message of the Failure that `operation` raises, or a text that no
// expected message matches when it raises none.
template <class Operation>
std::string failureText(Operation&& operation)
{
    try {
        operation();
    } catch (const pellorin::Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

inline std::string openMessage(std::string_view absolutePath, std::string_view systemText)
{
    return "ファイル \"" + std::string(absolutePath) + "\". " + std::string(systemText) + " は開けません";
}

inline std::string createMessage(std::string_view absolutePath, std::string_view systemText)
{
    return "ファイル \"" + std::string(absolutePath) + "\". " + std::string(systemText) + " を作成できません";
}

// glibc's Japanese texts, as the ja_JP.UTF-8 locale that scripts/setup
// generates gives them.
namespace system_text {
inline constexpr std::string_view kNoSuchFile = "そのようなファイルやディレクトリはありません";
inline constexpr std::string_view kPermissionDenied = "許可がありません";
inline constexpr std::string_view kIsFolder = "ディレクトリです";
inline constexpr std::string_view kNameTooLong = "ファイル名が長すぎます";
inline constexpr std::string_view kLocked = "リソースが一時的に利用できません";
} // namespace system_text
