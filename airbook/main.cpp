// airbook: the pilot's log-book for one year, in the current directory.
#include "airbook/airbook.h"
#include "host/host_main.h"

int main() { return air::RunOnHost(air::RunAirbook); }
