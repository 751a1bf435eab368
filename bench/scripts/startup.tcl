puts "startup: [lindex $argv 0]"
