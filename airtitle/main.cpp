// airtitle: the column titles and previous-years totals of the log-book, in
// the current directory.
#include "airtitle/airtitle.h"
#include "host/host_main.h"

int main() { return air::RunOnHost(air::RunAirtitle); }
