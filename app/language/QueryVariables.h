// The language's side of the queries' variables (access/AccessServices.h): the OK variable and
// the count destination, least form over the process's variable table (language/VariableTables.h);
// and the variables and value cells that the selection-to-arrays walk fills (read and written
// through variable references, copied, released, resized as arrays).
#pragma once

#include <cstdint>

// The process variable that holds the OK value, in whatever numeric kind it has (a new one is a
// real).
constexpr unsigned char kOKVariableName[] = "\x02OK";

void InstallQueryLanguageServices();
void RemoveQueryLanguageServices();
