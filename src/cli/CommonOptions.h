#pragma once

#include "cli/Option.h"

// The options every command takes: the login, as the mariadb client takes it, and the output's.
const OptionGroup& LoginOptions();
const OptionGroup& OutputOptions();
