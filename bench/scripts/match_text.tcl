proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "key$i=value[expr {$i % 97}]\n" }
    set s 0
    foreach l [split $t "\n"] {
        if {[regexp {^([a-z]+)[0-9]+=value([0-9]+)$} $l -> name value]} { incr s $value }
    }
    puts "match_text: $s"
}
main [expr {[lindex $argv 0] * 20000}]
