/*
 * Writes each message as one prefixed line with a single fwrite.
 */
#include "app/console.h"

#include <cstdio>
#include <string>

void SayToUser(std::string_view line)
{
    const std::string text = "brindle: " + std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}
