// A small X session manager (XSMP, on libSM's manager side) for the end-to-end tests: it takes one
// client at a time and sends it what a line on standard input asks for:
//   checkpoint STYLE   save-yourself of type Both, no shutdown (STYLE: none, errors or any)
//   shutdown STYLE     save-yourself of type Both for a shutdown
//   die / cancel       Die, or ShutdownCancelled after a shutdown's save
// and reports what happens on standard output, one line each: "listening <SESSION_MANAGER>",
// "registered", "save-yourself-done <success>", "interact-request", "interact-done",
// "closed". Every newly registered client first gets a save-yourself of type Local, as real
// managers send. An interaction request is granted at once.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <vector>

namespace {

SmsConn g_client = nullptr;
std::vector<IceConn> g_connections;

void report(const std::string& line) { std::cout << line << std::endl; }

Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    std::free(previousId);
    report("registered");
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int) {
    report("interact-request");
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool) { report("interact-done"); }

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfDone(SmsConn, SmPointer, Bool success) {
    report(std::string("save-yourself-done ") + (success ? "1" : "0"));
}

void closeConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    report("closed");
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    std::erase(g_connections, ice);
    if (g_client == conn)
        g_client = nullptr;
}

void setProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    g_client = conn;
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Only local connections are offered, and the test machine is the only host.
Bool acceptAnyHost(char*) { return True; }

int styleNamed(const std::string& name) {
    if (name == "any")
        return SmInteractStyleAny;
    if (name == "errors")
        return SmInteractStyleErrors;
    return SmInteractStyleNone;
}

void runCommand(const std::string& line) {
    const auto blank = line.find(' ');
    const std::string verb = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (!g_client) {
        report("no-client");
        return;
    }
    if (verb == "checkpoint" || verb == "shutdown")
        SmsSaveYourself(g_client, SmSaveBoth, verb == "shutdown", styleNamed(argument), False);
    else if (verb == "die")
        SmsDie(g_client);
    else if (verb == "cancel")
        SmsShutdownCancelled(g_client);
    else
        report("unknown " + verb);
}

} // namespace

int main() {
    char error[256] = "";
    if (!SmsInitialize("dorvane-tests", "1.0", newClient, nullptr, acceptAnyHost, sizeof error,
                       error)) {
        std::cerr << "SmsInitialize: " << error << '\n';
        return 1;
    }
    int listenCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::cerr << "IceListenForConnections: " << error << '\n';
        return 1;
    }
    // Local transports only: the tests' clients run on this machine.
    std::vector<IceListenObj> local;
    for (int i = 0; i < listenCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
        char* id = IceGetListenConnectionString(listeners[i]);
        if (std::strncmp(id, "local/", 6) == 0)
            local.push_back(listeners[i]);
        std::free(id);
    }
    char* ids = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
    report(std::string("listening ") + ids);
    std::free(ids);

    std::string line;
    for (;;) {
        // The connections polled; accepting or closing one below changes only g_connections.
        const std::vector<IceConn> open = g_connections;
        std::vector<pollfd> fds{{0, POLLIN, 0}};
        for (IceListenObj listener : local)
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (IceConn conn : open)
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            if (!std::getline(std::cin, line)) {
                IceFreeListenObjs(listenCount, listeners);
                return 0;
            }
            runCommand(line);
        }
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (fds[1 + i].revents & POLLIN) {
                IceAcceptStatus status;
                if (IceConn conn = IceAcceptConnection(local[i], &status))
                    g_connections.push_back(conn);
            }
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!(fds[1 + local.size() + i].revents & (POLLIN | POLLHUP)) ||
                std::find(g_connections.begin(), g_connections.end(), open[i]) ==
                    g_connections.end())
                continue;
            const IceProcessMessagesStatus status = IceProcessMessages(open[i], nullptr, nullptr);
            // A client that said goodbye was closed by closeConnection already.
            if (status == IceProcessMessagesIOError && std::erase(g_connections, open[i]) > 0) {
                g_client = nullptr;
                IceSetShutdownNegotiation(open[i], False);
                IceCloseConnection(open[i]);
                report("closed");
            }
        }
    }
}
