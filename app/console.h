// Lines for the user on standard error, each after "brindle: ".
#pragma once

#include <string_view>

void SayToUser(std::string_view line);
