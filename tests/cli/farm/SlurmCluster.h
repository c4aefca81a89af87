// A one-node Slurm cluster of the test's own: munged with a private key and
// socket, slurmctld and slurmd on free ports with a generated configuration,
// state, spool and logs, all in a folder of the test. Clients reach it (and
// only it) through SLURM_CONF; the daemons are stopped by their process ids.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/farm/FarmProcess.h"

// Start brings the daemons up in order of need: munged first, since the other two authenticate
// through its socket, then slurmctld, then slurmd. A pid file is noted only after its launch
// returned status 0, so Stop has just those daemons to end, also when Fail calls it halfway. No
// destructor stops them: whoever calls Start successfully must call Stop.
class SlurmCluster {
public:
	// Starts the daemons; on failure Why() says what did not start.
	bool Start(const std::string& folder, int cpus)
	{
		fFolder = folder;
		namespace fs = std::filesystem;
		for (const char* program : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd"}) {
			if (access(program, X_OK) != 0)
				return Fail(std::string(program) + " is not installed");
		}
		if (getuid() != 0)
			return Fail("slurmd needs root to run jobs as their user");
		fs::create_directories(folder + "/munge");
		fs::create_directories(folder + "/state");
		fs::create_directories(folder + "/spool");
		fs::permissions(folder + "/munge", fs::perms::owner_all);
		{
			std::ofstream key(folder + "/munge/munge.key", std::ios::binary);
			std::ifstream random("/dev/urandom", std::ios::binary);
			std::vector<char> bytes(1024);
			random.read(bytes.data(), bytes.size());
			key.write(bytes.data(), bytes.size());
		}
		// The key stream's scope has ended, so all 1024 bytes are written before the file turns
		// read-only and munged loads it.
		fs::permissions(folder + "/munge/munge.key", fs::perms::owner_read);
		std::string socket = folder + "/munge/munge.socket";
		ProcessResult munged = run_process({"/usr/sbin/munged", "--socket=" + socket,
			"--key-file=" + folder + "/munge/munge.key", "--pid-file=" + folder + "/munge/munged.pid",
			"--log-file=" + folder + "/munge/munged.log", "--seed-file=" + folder + "/munge/seed",
			"--force"});
		if (munged.status != 0)
			return Fail("munged did not start: " + munged.output);
		fPidFiles.push_back(folder + "/munge/munged.pid");

		// Zero-filled and passed one byte short, so the name stays terminated even when it is cut.
		char host[256] = {};
		gethostname(host, sizeof(host) - 1);
		std::string node(host);
		// Slurm knows nodes by short host name: "box.lan" becomes "box". Without a dot, find gives
		// npos and the whole name stays.
		node = node.substr(0, node.find('.'));
		int controlPort = FreePort(), nodePort = FreePort();
		if (controlPort <= 0 || nodePort <= 0)
			return Fail("no free port");
		// The stream is a temporary: it closes at the end of this statement, so the daemons read a
		// complete file. MinJobAge keeps finished jobs known for 600 seconds, so they can still be
		// queried.
		std::ofstream(folder + "/slurm.conf")
			<< "ClusterName=kestreltest\n"
			<< "SlurmctldHost=" << node << "(127.0.0.1)\n"
			<< "SlurmctldPort=" << controlPort << "\n"
			<< "SlurmdPort=" << nodePort << "\n"
			<< "AuthType=auth/munge\nCredType=cred/munge\n"
			<< "AuthInfo=socket=" << socket << "\n"
			<< "SlurmUser=root\nSlurmdUser=root\n"
			<< "StateSaveLocation=" << folder << "/state\n"
			<< "SlurmdSpoolDir=" << folder << "/spool\n"
			<< "SlurmctldPidFile=" << folder << "/slurmctld.pid\n"
			<< "SlurmdPidFile=" << folder << "/slurmd.pid\n"
			<< "SlurmctldLogFile=" << folder << "/slurmctld.log\n"
			<< "SlurmdLogFile=" << folder << "/slurmd.log\n"
			<< "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
			<< "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
			<< "SchedulerType=sched/builtin\nSelectType=select/cons_tres\n"
			<< "SelectTypeParameters=CR_Core\nReturnToService=2\nMpiDefault=none\n"
			<< "SwitchType=switch/none\nMinJobAge=600\nKillWait=2\nInactiveLimit=0\n"
			<< "NodeName=" << node << " NodeAddr=127.0.0.1 CPUs=" << cpus
			<< " RealMemory=1000 State=UNKNOWN\n"
			<< "PartitionName=farmtest Nodes=" << node << " Default=YES MaxTime=INFINITE State=UP\n";
		// Set for the whole process and inherited by its children; sinfo below finds this cluster
		// through it.
		setenv("SLURM_CONF", (folder + "/slurm.conf").c_str(), 1);
		ProcessResult control = run_process({"/usr/sbin/slurmctld", "-i", "-f", folder + "/slurm.conf"});
		if (control.status != 0)
			return Fail("slurmctld did not start: " + control.output);
		fPidFiles.push_back(folder + "/slurmctld.pid");
		ProcessResult daemon = run_process({"/usr/sbin/slurmd", "-f", folder + "/slurm.conf"});
		if (daemon.status != 0)
			return Fail("slurmd did not start: " + daemon.output);
		fPidFiles.push_back(folder + "/slurmd.pid");
		// Ready once the node takes jobs.
		for (int i = 0; i < 200; i++) {
			// Without the header the output begins with the state itself, so a prefix test is
			// enough. 200 rounds with 100 ms pauses give the node at least 20 seconds.
			ProcessResult info = run_process({"sinfo", "-h", "-o", "%t"});
			if (info.status == 0 && info.output.rfind("idle", 0) == 0)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		return Fail("the node did not come up: " + read_text(folder + "/slurmctld.log").substr(0, 2000));
	}

	// Stops the daemons this cluster started, newest first, by their ids.
	void Stop()
	{
		for (auto file = fPidFiles.rbegin(); file != fPidFiles.rend(); ++file) {
			std::string text = read_text(*file);
			// A missing or empty file counts as 0. Ids up to 1 are skipped, because kill would
			// take 0 as the caller's own process group and 1 is init.
			pid_t process = text.empty() ? 0 : pid_t(std::atol(text.c_str()));
			if (process <= 1)
				continue;
			kill(process, SIGTERM);
			// Signal 0 only asks whether the process exists. After 100 waits of 50 ms, about 5
			// seconds, SIGKILL follows.
			for (int i = 0; i < 100 && kill(process, 0) == 0; i++)
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
			if (kill(process, 0) == 0)
				kill(process, SIGKILL);
		}
		// Forgotten so that a second Stop cannot signal ids that have since passed to other
		// processes.
		fPidFiles.clear();
		unsetenv("SLURM_CONF");
	}

	const std::string& Why() const { return fWhy; }

private:
	// Keeps the reason, which outlives the cleanup, and returns false so that Start can return the
	// call directly.
	bool Fail(const std::string& why)
	{
		fWhy = why;
		Stop();
		return false;
	}

	// A port nothing listens on now.
	static int FreePort()
	{
		// The address leaves the port at 0, so bind lets the kernel choose one and getsockname
		// reads it back. Closing the socket frees the port for the daemon; -1 means none was
		// found.
		int fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t size = sizeof(address);
		int port = -1;
		if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
			&& getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
			port = ntohs(address.sin_port);
		close(fd);
		return port;
	}

	std::string fFolder;
	std::string fWhy;
	std::vector<std::string> fPidFiles;
};
