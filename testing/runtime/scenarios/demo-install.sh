#!/usr/bin/env bash
# The installer the demo's update registry serves: an update applied in the
# demo runs it, and it changes nothing on this machine.
echo "Demo installer: nothing was downloaded or installed."
