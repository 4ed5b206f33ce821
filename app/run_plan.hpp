// Carrying out the plan of a run (plan.hpp): printing what it asks for,
// or filtering each job's input into its output, written as the job says.
#pragma once

#include "plan.hpp"

// Runs `plan`, reporting every failure on standard error; a failed job is
// reported and the others go on.  Returns the exit status (exit_status.hpp):
// a failure when any job failed.
int run_plan(const plan& plan);
