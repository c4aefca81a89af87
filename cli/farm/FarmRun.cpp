/*
 * Turns a plan of frame spans into rendered parts and one joined movie. run_local keeps a bounded
 * set of child processes going, then joins; run_slurm submits scripts and, with --wait, polls
 * until the parts and then the join have ended; emit_kubernetes only writes manifests. All three
 * make the parts folder first, since logs, scripts or manifests go into it. A part's index in the
 * plan is also its array index and the number in its log's name. When kestrel-farm waits itself,
 * report_join turns the join's result into the exit status.
 */
#include "cli/farm/FarmRun.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "cli/farm/FarmProcess.h"
#include "cli/farm/KubernetesJobs.h"

namespace fs = std::filesystem;

namespace {

enum { FARM_DONE = 0, FARM_FAILED = 1, FARM_BAD_USAGE = 2 };

// Tries a part gets before the render fails.
constexpr int kTries = 2;

// The first try of part 3 logs to part-3.log and the second to part-3.retry.log, so a retry keeps
// the first log. The first form has to match the part-%a.log pattern run_slurm gives sbatch.
std::string
part_log(const FarmRun& run, int32 k, int attempt)
{
	return parts_folder(run.line.output) + "/part-" + std::to_string(k)
		+ (attempt == 0 ? ".log" : ".retry.log");
}

std::string
part_failure(const FarmRun& run, int32 k, const std::string& why)
{
	return "part " + std::to_string(k) + " (frames " + span_text(run.plan[k])
		+ ") failed twice: " + (why.empty() ? "no message" : why);
}

bool
make_parts_folder(const FarmRun& run)
{
	std::error_code error;
	// A folder that already exists is no error here.
	fs::create_directories(parts_folder(run.line.output), error);
	if (error) {
		fprintf(run.err, "kestrel-farm: cannot make the parts' folder %s: %s\n",
			parts_folder(run.line.output).c_str(), error.message().c_str());
		return false;
	}
	return true;
}

void
remove_parts_folder(const FarmRun& run)
{
	// The movie is complete by now, so a folder that cannot be removed does not turn success into
	// failure.
	std::error_code ignored;
	fs::remove_all(parts_folder(run.line.output), ignored);
}

// Ends with the join's result: its own line, and its status.
int
report_join(const FarmRun& run, int status, const std::string& output)
{
	std::string line = last_line(output);
	if (status == 0) {
		// Only a successful join removes the parts; after a failure they and their logs stay for
		// inspection.
		remove_parts_folder(run);
		fprintf(run.out, "%s\n", line.c_str());
		return FARM_DONE;
	}
	fprintf(run.err, "kestrel-farm: the join failed: %s\n",
		line.empty() ? "no message" : line.c_str());
	// Statuses 1 to 127 are passed on. A join killed by a signal (137, say) or never started (-1)
	// becomes FARM_FAILED.
	return status > 0 && status < 128 ? status : FARM_FAILED;
}

}  // namespace

int
run_local(const FarmRun& run)
{
	if (!make_parts_folder(run))
		return FARM_FAILED;
	int32 count = int32(run.plan.size());
	// With 16 hardware threads this allows 8 renders at once. hardware_concurrency may return 0,
	// and then the lower bound of 2 applies.
	size_t most = std::max<size_t>(2, std::thread::hardware_concurrency() / 2);
	std::vector<int> tries(count, 0);
	std::vector<int32> waiting;
	// Filled from the highest index down because parts are taken from the back: part 0 starts
	// first, and a part put back for its retry is the next to start.
	for (int32 k = count - 1; k >= 0; k--)
		waiting.push_back(k);
	std::map<pid_t, int32> running;
	while (!waiting.empty() || !running.empty()) {
		while (!waiting.empty() && running.size() < most) {
			int32 k = waiting.back();
			waiting.pop_back();
			pid_t process = start_process(part_command(run.line, run.render, std::to_string(k)),
				part_log(run, k, tries[k]));
			tries[k]++;
			if (process < 0) {
				fprintf(run.err, "kestrel-farm: cannot run %s\n", run.render.c_str());
				return FARM_FAILED;
			}
			running[process] = k;
		}
		// Takes the lowest process id, not the first process to end. An ended child keeps its id
		// until it is waited for, so no new child can collide with a key still in the map.
		pid_t process = running.begin()->first;
		int32 k = running.begin()->second;
		running.erase(running.begin());
		if (wait_process(process) == 0)
			continue;
		// tries was raised when the process started: it is 1 after a first failure, which queues
		// the part again, and 2 after the second, which ends the run. The log of the latest try is
		// therefore tries[k] - 1.
		if (tries[k] < kTries) {
			waiting.push_back(k);
			continue;
		}
		// Let the others end before giving up; the output is not touched.
		for (const auto& [other, index] : running)
			wait_process(other);
		fprintf(run.err, "kestrel-farm: %s\n",
			part_failure(run, k, last_line(read_text(part_log(run, k, tries[k] - 1)))).c_str());
		return FARM_FAILED;
	}
	ProcessResult join = run_process(join_command(run.line, run.render, count));
	return report_join(run, join.status, join.output);
}

namespace {

// A Slurm job's id from sbatch --parsable ("id" or "id;cluster").
bool
submit(const FarmRun& run, std::vector<std::string> words, std::string* id)
{
	// sbatch hands whatever follows the script's name to the script, so its own options go in
	// front, the partition right after --parsable.
	words.insert(words.begin(), {"sbatch", "--parsable"});
	if (!run.line.partition.empty())
		words.insert(words.begin() + 2, "--partition=" + run.line.partition);
	ProcessResult result = run_process(words);
	std::string text = last_line(result.output);
	*id = text.substr(0, text.find(';'));
	// The output mixes in standard error, so a zero status is not enough: the last line must also
	// start with a purely numeric id, which later goes into scontrol, scancel and the join's
	// dependency.
	if (result.status != 0 || id->empty()
		|| id->find_first_not_of("0123456789") != std::string::npos) {
		fprintf(run.err, "kestrel-farm: sbatch refused the job: %s\n",
			text.empty() ? "no message" : text.c_str());
		return false;
	}
	return true;
}

// Slurm takes %-patterns in output paths: ours are written %%.
std::string
slurm_path(const std::string& path)
{
	std::string out;
	for (char c : path)
		out += c == '%' ? std::string("%%") : std::string(1, c);
	return out;
}

bool
write_script(const std::string& path, const std::string& text)
{
	std::ofstream file(path, std::ios::trunc);
	file << text;
	// Closing flushes the buffer, so a full disk shows up in fail() before the result is returned.
	file.close();
	return !file.fail();
}

// The state of each task of a job, from scontrol: task index (-1 for a job
// that is no array) → JobState and the exit status.
struct TaskState {
	std::string state;
	int exit = 0;
};

// Task indices of an ArrayTaskId text: "3", "0-3", "2,5-7", "0-3%2".
std::vector<int32>
task_indices(std::string text)
{
	std::vector<int32> indices;
	// "2,5-7%2" loses its "%2", Slurm's limit on tasks running at once, and gives 2, 5, 6, 7.
	// Pieces that are not plain numbers are skipped, and the six-digit limit keeps std::stoi in
	// range.
	text = text.substr(0, text.find('%'));
	std::istringstream pieces(text);
	for (std::string piece; std::getline(pieces, piece, ',');) {
		size_t dash = piece.find('-');
		std::string first = piece.substr(0, dash);
		std::string last = dash == std::string::npos ? first : piece.substr(dash + 1);
		if (first.empty() || last.empty() || first.size() > 6 || last.size() > 6
			|| (first + last).find_first_not_of("0123456789") != std::string::npos)
			continue;
		for (int32 k = std::stoi(first); k <= std::stoi(last); k++)
			indices.push_back(k);
	}
	return indices;
}

// False when the scheduler could not be asked.
bool
job_states(const std::string& id, std::map<int32, TaskState>* states)
{
	states->clear();
	ProcessResult result = run_process({"scontrol", "-o", "show", "job", id});
	if (result.status != 0)
		return false;
	std::istringstream lines(result.output);
	for (std::string line; std::getline(lines, line);) {
		// The added space lets the first field match too, since field() looks for " NAME=" to
		// avoid finding a name inside a longer one. For the last field on a line, the missing
		// space gives a huge length that substr cuts at the end.
		line = " " + line;
		auto field = [&](const std::string& name) {
			size_t at = line.find(" " + name + "=");
			if (at == std::string::npos)
				return std::string();
			size_t start = at + name.size() + 2;
			return line.substr(start, line.find(' ', start) - start);
		};
		TaskState state;
		state.state = field("JobState");
		std::string exit = field("ExitCode");
		// ExitCode reads "status:signal", and std::stoi stops at the colon: "1:0" gives 1. The
		// digit test keeps it from throwing on other text.
		if (!exit.empty() && isdigit(static_cast<unsigned char>(exit[0])))
			state.exit = std::stoi(exit);
		std::string task = field("ArrayTaskId");
		if (task.empty()) {
			(*states)[-1] = state;
			continue;
		}
		// Tasks not yet started share one record.
		for (int32 index : task_indices(task))
			(*states)[index] = state;
	}
	return true;
}

bool
ended(const std::string& state)
{
	// Any state not listed counts as ended, COMPLETED as well as FAILED; an empty one does not.
	return !state.empty() && state != "PENDING" && state != "RUNNING" && state != "CONFIGURING"
		&& state != "COMPLETING" && state != "REQUEUED" && state != "RESIZING"
		&& state != "SUSPENDED";
}

}  // namespace

int
run_slurm(const FarmRun& run)
{
	if (!make_parts_folder(run))
		return FARM_FAILED;
	int32 count = int32(run.plan.size());
	std::string folder = parts_folder(run.line.output);
	std::string partsScript = folder + "/parts.sh";
	std::string joinScript = folder + "/join.sh";
	std::string joinLog = folder + "/join.log";
	// Each task renders the part its array index names. Without --wait the
	// join job removes the parts after joining them; with it, kestrel-farm
	// does once it has read the join's result.
	// Without --wait nobody is left to submit a failed part again: its task
	// runs it once more itself.
	std::string render = shell_line(part_command(run.line, run.render, kPartIndexMark),
		"SLURM_ARRAY_TASK_ID");
	// exec puts kestrel-render in the shell's place, so the task ends with the render's own
	// status, which the join's afterok dependency looks at.
	std::string parts = "#!/bin/sh\n" + (run.line.wait ? "exec " + render
		: render + " || exec " + render) + "\n";
	// "|| exit $?" keeps the join's status and leaves before rm, so a failed join never loses the
	// parts.
	std::string join = "#!/bin/sh\n" + shell_line(join_command(run.line, run.render, count))
		+ (run.line.wait ? "\n" : " || exit $?\nrm -rf -- " + shell_quote(folder) + "\n");
	if (!write_script(partsScript, parts) || !write_script(joinScript, join)) {
		fprintf(run.err, "kestrel-farm: cannot write the job scripts into %s\n", folder.c_str());
		return FARM_FAILED;
	}

	std::string arrayId, joinId;
	// Ten parts give the array 0-9, the same numbers as the plan's indices. Only the folder goes
	// through slurm_path, since %a has to remain a pattern for Slurm to fill in.
	if (!submit(run, {"--job-name=kestrel-parts", "--array=0-" + std::to_string(count - 1),
			"--output=" + slurm_path(folder) + "/part-%a.log", partsScript}, &arrayId))
		return FARM_FAILED;
	// afterok starts the join only when every task has ended with status 0. If one fails, the
	// condition can no longer be met, and --kill-on-invalid-dep removes the join instead of
	// leaving it pending forever.
	if (!submit(run, {"--job-name=kestrel-join", "--dependency=afterok:" + arrayId,
			"--kill-on-invalid-dep=yes", "--output=" + slurm_path(joinLog), joinScript}, &joinId)) {
		// Without a join the parts would be rendered for nothing.
		run_process({"scancel", arrayId});
		return FARM_FAILED;
	}
	fprintf(run.out, "kestrel-farm: parts: job array %s (%d tasks), join: job %s\n",
		arrayId.c_str(), count, joinId.c_str());
	// Shows the job ids now even when the output is a pipe, since polling may go on for hours.
	fflush(run.out);
	if (!run.line.wait)
		return FARM_DONE;

	// Each part: the job that renders it now, and how many tries it had.
	struct Part {
		std::string job;
		int32 task;
		int tries = 1;
		bool done = false;
	};
	std::vector<Part> states;
	for (int32 k = 0; k < count; k++)
		states.push_back({arrayId, k});
	bool joinLive = true;
	// Polls in a row the scheduler may leave unanswered.
	constexpr int kPatience = 60;
	int unanswered = 0;
	auto lost = [&](const std::string& job) {
		fprintf(run.err, "kestrel-farm: the scheduler no longer answers about job %s\n", job.c_str());
		return FARM_FAILED;
	};
	while (true) {
		// Answers are kept for one round only: parts that share a job, as all do at first, are
		// served by a single scontrol call, and the next round asks afresh.
		std::map<std::string, std::map<int32, TaskState>> jobs;
		bool allDone = true;
		for (int32 k = 0; k < count; k++) {
			Part& part = states[k];
			if (part.done)
				continue;
			if (jobs.count(part.job) == 0 && !job_states(part.job, &jobs[part.job])) {
				jobs.erase(part.job);
				if (++unanswered > kPatience)
					return lost(part.job);
				allDone = false;
				continue;
			}
			// Any answer starts the count again; only an unbroken run of failures gives up.
			unanswered = 0;
			// A task cancelled before it started leaves no record.
			TaskState gone{"CANCELLED", 0};
			const std::map<int32, TaskState>& tasks = jobs[part.job];
			auto found = tasks.find(part.task);
			const TaskState& task = found != tasks.end() ? found->second : gone;
			if (!ended(task.state)) {
				allDone = false;
				continue;
			}
			if (task.state == "COMPLETED" && task.exit == 0) {
				part.done = true;
				continue;
			}
			allDone = false;
			// Built before tries is raised, so it names the log of the try that has just failed.
			std::string log = part_log(run, k, part.tries - 1);
			if (part.tries >= kTries) {
				for (const Part& other : states) {
					if (!other.done)
						run_process({"scancel", other.job});
				}
				if (joinLive)
					run_process({"scancel", joinId});
				fprintf(run.err, "kestrel-farm: %s\n",
					part_failure(run, k, last_line(read_text(log))).c_str());
				return FARM_FAILED;
			}
			// The join waited for the first tries: it goes, and comes again
			// once every part is there.
			if (joinLive) {
				run_process({"scancel", joinId});
				joinLive = false;
			}
			std::string retry;
			// Still an array, though of one task, so that SLURM_ARRAY_TASK_ID is k and the same
			// script renders the right part.
			if (!submit(run, {"--job-name=kestrel-parts", "--array=" + std::to_string(k),
					"--output=" + slurm_path(part_log(run, k, 1)), partsScript}, &retry))
				return FARM_FAILED;
			fprintf(run.out, "kestrel-farm: part %d failed (%s), submitted again: job %s\n", k,
				task.state.c_str(), retry.c_str());
			fflush(run.out);
			part.job = retry;
			part.tries++;
		}
		if (allDone)
			break;
		usleep(useconds_t(run.poll));
	}
	// No dependency this time: the loop above ends only when every part is done.
	if (!joinLive) {
		if (!submit(run, {"--job-name=kestrel-join", "--output=" + slurm_path(joinLog), joinScript},
				&joinId))
			return FARM_FAILED;
		fprintf(run.out, "kestrel-farm: join: job %s\n", joinId.c_str());
		fflush(run.out);
	}
	while (true) {
		std::map<int32, TaskState> states;
		if (!job_states(joinId, &states)) {
			if (++unanswered > kPatience)
				return lost(joinId);
			usleep(useconds_t(run.poll));
			continue;
		}
		unanswered = 0;
		if (states.empty()) {
			fprintf(run.err, "kestrel-farm: the join job %s is gone from the scheduler\n",
				joinId.c_str());
			return FARM_FAILED;
		}
		// The join is no array, so job_states files its single record under -1.
		const TaskState& state = states.begin()->second;
		if (ended(state.state)) {
			// A join that did not complete must not report 0: CANCELLED with exit 0 becomes
			// FARM_FAILED, while FAILED with exit 3 stays 3.
			int status = state.state == "COMPLETED" ? state.exit
				: state.exit != 0 ? state.exit : FARM_FAILED;
			return report_join(run, status, read_text(joinLog));
		}
		usleep(useconds_t(run.poll));
	}
}

int
emit_kubernetes(const FarmRun& run)
{
	if (!make_parts_folder(run))
		return FARM_FAILED;
	// The claim is mounted where the project and the output both lie.
	fs::path mount = fs::path(run.line.project).parent_path();
	fs::path outputFolder = fs::path(run.line.output).parent_path();
	// Climbs from the project's folder until it also contains the output's. For /data/show/a and
	// /data/out/m it goes from /data/show to /data. Whole path components are compared, so
	// /data/out does not count as a parent of /data/output.
	while (!mount.empty() && mount != mount.root_path()) {
		auto [end, ignored] = std::mismatch(mount.begin(), mount.end(), outputFolder.begin(),
			outputFolder.end());
		if (end == mount.end())
			break;
		mount = mount.parent_path();
	}
	KubernetesJobs jobs = kubernetes_jobs(run.line, int32(run.plan.size()), mount.string());
	std::string folder = parts_folder(run.line.output);
	std::string partsPath = folder + "/parts-job.yaml", joinPath = folder + "/join-job.yaml";
	if (!write_script(partsPath, jobs.parts) || !write_script(joinPath, jobs.join)) {
		fprintf(run.err, "kestrel-farm: cannot write the Jobs into %s\n", folder.c_str());
		return FARM_FAILED;
	}
	// The paths are quoted because the lines are meant to be pasted into a shell; the job's name
	// holds only lower-case letters, digits and '-'. The join's Job does not wait for the parts
	// itself, hence the kubectl wait between the two applies.
	fprintf(run.out,
		"kestrel-farm: wrote %s (%zu parts) and %s; run them with\n"
		"  kubectl apply -f %s\n"
		"  kubectl wait --for=condition=complete --timeout=-1s job/%s\n"
		"  kubectl apply -f %s\n",
		partsPath.c_str(), run.plan.size(), joinPath.c_str(), shell_quote(partsPath).c_str(),
		jobs.parts_name.c_str(), shell_quote(joinPath).c_str());
	return FARM_DONE;
}
