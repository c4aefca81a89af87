// The Kubernetes Jobs of a render in parts: an Indexed Job whose pods each
// render the part JOB_COMPLETION_INDEX names, and a Job that joins them,
// for a cluster that mounts the project's files from a shared volume.
#pragma once

#include <string>

#include "cli/farm/FarmPlan.h"

struct KubernetesJobs {
	std::string parts_name, join_name;
	std::string parts, join;  // the manifests (YAML)
};

// `count` parts; `mount` is the folder the claim is mounted at (it holds
// the project, its clips and the output's folder).
KubernetesJobs kubernetes_jobs(const FarmLine& line, int32 count, const std::string& mount);

// A name Kubernetes takes (lower-case letters, digits and '-', at most 63).
std::string kubernetes_name(const std::string& text);
