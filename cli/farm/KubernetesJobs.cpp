/*
 * Builds two Job manifests as YAML text. kubernetes_jobs derives both names from the output's file
 * name, gets the command words for the parts and the join, and has pod_template wrap each in a pod
 * that mounts the shared claim. Every command word passes through container_word and then quoted,
 * so paths survive both Kubernetes' expansion and YAML parsing.
 */
#include "cli/farm/KubernetesJobs.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A double-quoted YAML (and JSON) string.
std::string
quoted(const std::string& text)
{
	std::string out = "\"";
	for (unsigned char c : text) {
		if (c == '"' || c == '\\') {
			out += '\\';
			out += char(c);
		} else if (c < 0x20) {
			char escape[8];
			snprintf(escape, sizeof(escape), "\\u%04x", c);
			out += escape;
		} else {
			out += char(c);
		}
	}
	return out + "\"";
}

// A word of a container's command: Kubernetes expands $(NAME) there, so
// every '$' of ours is doubled and the index mark becomes the pod's index.
std::string
container_word(const std::string& word)
{
	// A path holding "$(HOME)" is written "$$(HOME)", which Kubernetes turns back into the literal
	// text.
	std::string out;
	for (char c : word) {
		if (c == '$')
			out += "$$";
		else if (std::string(1, c) == kPartIndexMark)
			out += "$(JOB_COMPLETION_INDEX)";
		else
			out += c;
	}
	return out;
}

std::string
word_list(const std::vector<std::string>& words)
{
	std::string out = "[";
	for (size_t i = 0; i < words.size(); i++)
		out += (i == 0 ? "" : ", ") + quoted(container_word(words[i]));
	return out + "]";
}

std::string
pod_template(const std::string& container, const std::vector<std::string>& command,
	const FarmLine& line, const std::string& mount, bool indexed)
{
	std::string text =
		"  template:\n"
		"    metadata:\n"
		"      labels:\n"
		"        app.kubernetes.io/name: kestrel-farm\n"
		"    spec:\n"
		"      restartPolicy: Never\n"
		"      containers:\n"
		"      - name: " + container + "\n"
		"        image: " + quoted(line.image) + "\n"
		"        command: " + word_list(command) + "\n";
	if (indexed) {
		text +=
			"        env:\n"
			"        - name: JOB_COMPLETION_INDEX\n"
			"          valueFrom:\n"
			"            fieldRef:\n"
			"              fieldPath: \"metadata.annotations['batch.kubernetes.io/job-completion-index']\"\n";
	}
	text +=
		"        volumeMounts:\n"
		"        - name: shared\n"
		"          mountPath: " + quoted(mount) + "\n"
		"      volumes:\n"
		"      - name: shared\n"
		"        persistentVolumeClaim:\n"
		"          claimName: " + quoted(line.claim) + "\n";
	return text;
}

}  // namespace

std::string
kubernetes_name(const std::string& text)
{
	// "My Film (1).mov" becomes "my-film-1-mov": each run of other characters gives one '-', and
	// none at the start.
	std::string name;
	for (char c : text) {
		char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
		bool fits = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
		if (fits)
			name += lower;
		else if (!name.empty() && name.back() != '-')
			name += '-';
	}
	while (!name.empty() && name.back() == '-')
		name.pop_back();
	// 40 characters plus "kestrel-" and "-parts" make at most 54, under the limit of 63. The cut
	// may leave a '-' at the end, so it is trimmed again.
	if (name.size() > 40)
		name.resize(40);
	while (!name.empty() && name.back() == '-')
		name.pop_back();
	return name.empty() ? "render" : name;
}

KubernetesJobs
kubernetes_jobs(const FarmLine& line, int32 count, const std::string& mount)
{
	KubernetesJobs jobs;
	std::string base = "kestrel-" + kubernetes_name(fs::path(line.output).filename().string());
	jobs.parts_name = base + "-parts";
	jobs.join_name = base + "-join";
	std::vector<std::string> part = part_command(line, "kestrel-render", kPartIndexMark);
	// backoffLimitPerIndex grants each part one retry, and a backoffLimit of count leaves room for
	// every part to use it.
	jobs.parts =
		"apiVersion: batch/v1\n"
		"kind: Job\n"
		"metadata:\n"
		"  name: " + jobs.parts_name + "\n"
		"spec:\n"
		"  completionMode: Indexed\n"
		"  completions: " + std::to_string(count) + "\n"
		"  parallelism: " + std::to_string(count) + "\n"
		"  backoffLimitPerIndex: 1\n"
		"  backoffLimit: " + std::to_string(count) + "\n"
		+ pod_template("part", part, line, mount, true);
	// The join, then the parts' folder removed once it has succeeded.
	std::string script = shell_line(join_command(line, "kestrel-render", count))
		+ " && rm -rf -- " + shell_quote(parts_folder(line.output));
	jobs.join =
		"apiVersion: batch/v1\n"
		"kind: Job\n"
		"metadata:\n"
		"  name: " + jobs.join_name + "\n"
		"spec:\n"
		"  completions: 1\n"
		"  backoffLimit: 1\n"
		+ pod_template("join", {"/bin/sh", "-c", script}, line, mount, false);
	return jobs;
}
