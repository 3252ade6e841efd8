% svdesign.m - the job of svdesign.script done by GNU Octave, for bench/time_sessions.sh: the
% same plant, the state feedback by acker, the 60-point closed-loop simulation and the data
% file.
pkg load control
A = [1 0.1; 0 0.9];
b = [0.005; 0.1];
f = acker(A, b, roots([1 -1.2 0.45]));
x = [1; -0.5];
r = 1;
y = zeros(61, 2);
y(1, :) = [0 x(1)];
for k = 1:60
  x = (A - b * f) * x + b * r;
  y(k + 1, :) = [k x(1)];
end
csvwrite('sim_octave.txt', y);
