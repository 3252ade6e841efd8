% tfdesign.m - the job of tfdesign.script done by GNU Octave, for bench/time_sessions.sh: G(z)
% of 2/(s^2 + 3s + 2) with T = .5, the closed-loop step response with K = 2 over 30 periods,
% written as k*T, y(k) records.
pkg load control
Gz = c2d(tf(2, [1 3 2]), 0.5, 'zoh');
y = step(feedback(2 * Gz, 1), 30 * 0.5);
csvwrite('step.txt', [(0:30)' * 0.5, y(1:31)]);
