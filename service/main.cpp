// panewright-service CONFIG: the reference service of the update check and the feedback.
#include "service.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: panewright-service CONFIG\n";
        return 2;
    }
    // A log reader that goes away must not end the service; sockets report their own errors.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        return refservice::Run(refservice::ParseConfig(text.str()));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
