% time_numeric_octave.m - time per call of Octave's roots, eig, c2d and freqz on the inputs
% of bench/numeric_bench.cpp, for a ratio against the 32-bit routines. Run by hand:
%     octave-cli --no-gui tools/time_numeric_octave.m
pkg load control

a = [-0.0474610515, 0.0308283754, 0.763677299, -2.10922027, 2.84290624, -3.82476258, ...
     5.11175013, -6.34499979, 8.21249962, -7.125, 2.5];          % ascending powers
A = zeros(8);
for i = 1:8
  for j = 1:8
    A(i, j) = 0.1 * mod(3 * i + 5 * j, 7) - 0.3 + 0.5 * (i == j);
  end
end
g = 1 ./ (1:8)';
b = 0.1 ./ (1:11);
grid = zeros(1, 57);
for i = 1:11, grid(i) = 0.9 + 0.1 * i; end
for i = 12:15, grid(i) = -0.75 + 0.25 * i; end
for i = 16:29, grid(i) = -4.5 + 0.5 * i; end
for i = 30:57, grid(i) = 10 * grid(i - 28); end
phi = 0.03 * grid;                                                % w0 = 0.03, T = 1
sys = ss(A, g, eye(8), zeros(8, 1));

function per_call = time_it(f, count)
  x = f();                                                        % warm up (and no plot)
  t = tic;
  for k = 1:count
    x = f();
  end
  per_call = toc(t) / count;
end

printf('roots  degree 10:          %10.0f ns\n', 1e9 * time_it(@() roots(fliplr(a)), 20000));
printf('eig    order 8:            %10.0f ns\n', 1e9 * time_it(@() eig(A), 20000));
printf('c2d    order 8 (zoh):      %10.0f ns\n', 1e9 * time_it(@() c2d(sys, 0.1, 'zoh'), 500));
printf('expm   order 9 (zoh core): %10.0f ns\n', 1e9 * time_it(@() expm([A g; zeros(1, 9)] * 0.1), 20000));
printf('freqz  order 10, 57 points:%10.0f ns\n', 1e9 * time_it(@() freqz(fliplr(b), fliplr(a), phi), 5000));
